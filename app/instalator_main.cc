// Instalator: the setup program of Kestrova PRO. The first argument chooses
// the run mode: "UNINSTALL", "SERVICE", "/Repair" or the interactive wizard.
// Exit code 0; in repair mode 1 when the installation stopped while laying
// out its files and 2 when the group list could not be fetched.
#include <QApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/agreement_dialog.h"
#include "app/event_pump.h"
#include "app/fonts.h"
#include "app/qt/qt_main_thread.h"
#include "app/landed_steps.h"
#include "app/qt_download_window.h"
#include "app/qt_user_interaction.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/user_interaction.h"

namespace {

using kestrova::app::TForm1;

int ExitCodeOf(const TForm1& wizard) {
  if (!wizard.State().RepairMode) return 0;
  if (wizard.InstallationStopped()) return 1;
  if (wizard.FailureMarked()) return 2;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace app = kestrova::app;
  namespace pf = kestrova::platform;

  // The user's locale decides the date and time formats of the log stamps.
  std::setlocale(LC_ALL, "");
  // The machine is fixed before anything changes the current folder.
  if (const std::string problem = pf::SettleMachineRoot(); !problem.empty()) {
    std::fprintf(stderr, "Instalator: %s\n", problem.c_str());
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Instalator"));
  QApplication::setApplicationDisplayName(QStringLiteral("Instalator"));
  QApplication::setQuitOnLastWindowClosed(false);
  app::LoadFonts();

  // Boxes are Qt dialogs unless KESTROVA_ASSUME answers them.
  std::unique_ptr<app::QtUserInteraction> boxes;
  pf::Facilities replacements;
  if (pf::AssumedAnswerFromEnvironment() < 0) {
    boxes = std::make_unique<app::QtUserInteraction>();
    replacements.user = boxes.get();
  }
  pf::ScopedFacilities facilities(replacements);
  // The wizard's requests keep its window painted.
  app::ScopedQtEventPump eventPump;

  std::vector<std::string> arguments;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(all[i].toUtf8().toStdString());

  app::QtMainThread mainThread;
  app::LandedInstallationSteps steps(mainThread);
  TForm1 wizard(steps);
  steps.Attach(&wizard.Lists(), &wizard.State());
  int exitCode = 0;
  wizard.onClosed = [&] {
    exitCode = ExitCodeOf(wizard);
    QTimer::singleShot(0, [&] { QCoreApplication::exit(exitCode); });
  };
  // The dialogs come after the wizard, whose creation runs the start-up pass.
  std::unique_ptr<app::TForm2> agreement;
  std::unique_ptr<app::TfrmUpdate> notice;
  wizard.SetDialogs(nullptr, nullptr);
  agreement = std::make_unique<app::TForm2>(wizard.State());
  notice = std::make_unique<app::TfrmUpdate>();
  wizard.SetDialogs(agreement.get(), notice.get());

  app::StartupOutcome outcome = wizard.FormCreate(arguments);
  if (outcome.quitRequested) return 0;
  if (!outcome.hideTaskbar) wizard.show();
  const int result = QApplication::exec();
  return result == 0 ? exitCode : result;
}
