// Instalator: the setup program of Kestrova PRO. The first argument chooses
// the run mode: "UNINSTALL", "SERVICE", "/Repair" or the interactive wizard.
// The wizard ends with 0; the other modes with the codes of
// RunWithoutWizard (repair: 1 stopped, 2 no group list, 3 some groups or
// program files did not arrive).
//
// Only the wizard needs a window system. The other modes run without one
// when KESTROVA_ASSUME answers for the person; otherwise Qt shows their
// boxes and the update notice.
#include <QApplication>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/agreement_dialog.h"
#include "app/event_pump.h"
#include "app/fonts.h"
#include "app/landed_steps.h"
#include "app/qt/qt_main_thread.h"
#include "app/qt_download_progress.h"
#include "app/qt_translations.h"
#include "app/qt_user_interaction.h"
#include "app/run_context.h"
#include "app/setup_lock.h"
#include "app/unattended_run.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "db/sqlite_engine.h"
#include "net/curl_library.h"
#include "platform/display.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/user_interaction.h"

namespace {

namespace app = kestrova::app;
namespace pf = kestrova::platform;

void NameTheApplication() {
  // No display name: the window manager shows each caption exactly as the
  // program sets it ("Setup", "Umowa Licencyjna.", "Aktualizacja").
  QApplication::setApplicationName(QStringLiteral("Instalator"));
  QApplication::setQuitOnLastWindowClosed(false);
  app::LoadFonts();
  app::LoadPolishTranslations();
}

int RunWizard(int argc, char** argv, const std::vector<std::string>& arguments,
              app::RunContext& run) {
  QApplication application(argc, argv);
  NameTheApplication();
  // Boxes are Qt dialogs unless KESTROVA_ASSUME answers them.
  std::unique_ptr<app::QtUserInteraction> boxes;
  pf::Facilities replacements;
  if (pf::AssumedAnswerFromEnvironment() < 0) {
    boxes = std::make_unique<app::QtUserInteraction>();
    replacements.user = boxes.get();
  }
  pf::ScopedFacilities facilities(replacements);
  // The wizard's requests keep its window painted.
  app::ScopedQtEventPump eventPump(run.eventPump);

  app::QtMainThread mainThread;
  app::LandedInstallationSteps steps(mainThread, run);
  app::TForm1 wizard(steps, run);
  wizard.onClosed = [] { QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); };
  // The dialogs come after the wizard, whose creation runs the start-up pass.
  auto agreement = std::make_unique<app::TForm2>(wizard.State());
  auto notice = std::make_unique<app::TfrmUpdate>();
  wizard.SetDialogs(agreement.get(), notice.get());

  app::StartupOutcome outcome = wizard.FormCreate(arguments);
  if (outcome.quitRequested) return 0;
  wizard.show();
  return QApplication::exec();
}

int RunWithBoxes(int argc, char** argv, const std::vector<std::string>& arguments,
                 app::RunContext& run) {
  QApplication application(argc, argv);
  NameTheApplication();
  app::QtUserInteraction boxes;
  pf::Facilities replacements;
  replacements.user = &boxes;
  pf::ScopedFacilities facilities(replacements);
  app::TfrmUpdate notice;
  return app::RunWithoutWizard(arguments, run, [&notice] { notice.ShowModal(); });
}

// Another setup kept the machine for longer than a second one waits: said
// on the error stream, and in a box where somebody can read it.
int AnotherSetupRuns(int argc, char** argv) {
  std::fprintf(stderr, "Instalator: %s\n", app::kAnotherSetupMessage);
  if (pf::AssumedAnswerFromEnvironment() >= 0 || !pf::HasDisplay()) return 1;
  QApplication application(argc, argv);
  NameTheApplication();
  app::QtUserInteraction boxes;
  boxes.ShowMessage(pf::MessageKind::Error, "Instalator", app::kAnotherSetupMessage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The user's locale decides the date and time formats of the log stamps.
  std::setlocale(LC_ALL, "");
  // The libraries' own start-ups, made before any connection, request or
  // thread (the downloader's) and kept until every one of them has ended;
  // an engine that cannot start makes every connection fail with its reason.
  const kestrova::net::CurlLibrary curl;
  const kestrova::db::SqliteEngine engine;
  // The machine is fixed before anything changes the current folder.
  if (const std::string problem = pf::SettleMachineRoot(); !problem.empty()) {
    std::fprintf(stderr, "Instalator: %s\n", problem.c_str());
    return 1;
  }
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Held until the program ends; the system lets go of it however it ends.
  const std::optional<pf::InstanceLock> setupLock = app::WaitForOtherSetups();
  if (!setupLock) return AnotherSetupRuns(argc, argv);
  // The run: the installation's settings, read once, and what its steps share.
  app::RunContext run(kestrova::install::InstallationSettings::OfThisProgram());
  if (!app::RunsWithoutWizard(arguments)) return RunWizard(argc, argv, arguments, run);
  if (pf::AssumedAnswerFromEnvironment() >= 0) return app::RunWithoutWizard(arguments, run, {});
  return RunWithBoxes(argc, argv, arguments, run);
}
