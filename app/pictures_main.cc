// wizard-pictures DIR: renders every page of the wizard (the simple and the
// advanced path), the agreement, the update notice and the log view to PNG
// files in DIR, with sample groups and downloads standing in for the data
// server. Runs without a display (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/agreement_dialog.h"
#include "app/fonts.h"
#include "app/installation_steps.h"
#include "app/qt_download_window.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "logs/install_log.h"
#include "platform/facilities.h"
#include "platform/host_clock.h"
#include "platform/host_processes.h"
#include "platform/host_program_runner.h"
#include "platform/memory_registry.h"
#include "platform/user_interaction.h"
#include "platform/windows.h"

namespace {

namespace app = kestrova::app;

// The output directory; main sets it before the first Save, which adds the slash itself.
QString g_dir;

void Save(QWidget& widget, const char* name) {
  // Lets pending layout and paint events run first, so that the picture shows the window's current
  // state.
  QCoreApplication::processEvents();
  const QString file = g_dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
  if (!widget.grab().save(file)) {
    std::cerr << "wizard-pictures: cannot write " << file.toStdString() << "\n";
    // One picture that cannot be written ends the whole run with code 1, so a caller never takes
    // an incomplete set for a finished one.
    std::exit(1);
  }
  std::cout << file.toStdString() << "\n";
}

// Sample steps: groups and components as the demo server offers them, and
// a picture taken at the moments the pages are in view.
class PictureSteps : public app::InstallationSteps {
 public:
  // Set after construction, because the wizard's constructor already needs the steps. It must be
  // set before a step that uses the wizard runs.
  app::TForm1* wizard = nullptr;
  // Start of the file names of one path; while it is empty, UtworzKatalogi takes no picture.
  std::string prefix;
  // The end handler of the download, kept instead of called, so that the download page stays in
  // view until RenderPath calls it.
  std::function<void()> onEnd;

  void Deinstall(bool) override {}
  int StanUslugi(const std::string&) override { return 0; }
  void UruchomUsluge(const std::string&) override {}
  std::string ProgramFilesDir() override { return "C:\\Program Files"; }
  std::string DataDir() override { return "C:\\ProgramData\\Kestrova\\"; }
  bool UtworzKatalogi() override {
    // Page 4 is in view only while the steps run inside a button press, so its picture has to be
    // taken from within a step.
    if (!prefix.empty()) Save(*wizard, (prefix + "4-instalacja").c_str());
    return true;
  }
  bool UsunStarePliki() override { return true; }
  void ZapiszPortfele() override {}
  void ZapiszPlikiZasobow() override {}
  void TworzWpisy() override {}
  void RejestrujRozszerzenie() override {}
  void PrzygotujBaze() override {}
  void PobierzListePlikow() override {}
  void SprawdzPliki(bool, std::vector<std::string>& components) override {
    components = {"Kestro.zip", "Aktualizator.zip"};
  }
  bool PobierzLstInw() override {
    auto& lists = wizard->Lists();
    lists.ClearGroups();
    const char* groups[][2] = {{"Akcje", "Akcje GPW"},
                               {"Indexy_GPW", "Indeksy giełdowe"},
                               {"Fundusze", "Fundusze inwestycyjne otwarte"},
                               {"Obligacje", "Obligacje skarbowe"},
                               {"NC", "NewConnect"},
                               {"Złoto", "Złoto i surowce"}};
    for (auto& group : groups) lists.AddGroup(group[0], group[1]);
    return true;
  }
  void StartDownload(const std::function<void()>& end) override {
    auto& lists = wizard->Lists();
    for (int row = 0; row < lists.GroupCount(); ++row) {
      // Only ticked groups (icon 1) get a download row.
      if (lists.GroupIcon(row) == 1) lists.AddDownloadRow(lists.GroupName(row), "Oczekuję...");
    }
    lists.ShowProgress(true);
    lists.SetProgressLabel("pobieram plik Kestro.zip");
    lists.SetProgressMax(100);
    lists.SetProgressPosition(45);
    // Rows 0 to 2 are shown as finished and row 3 as busy: icon 9 is frame 9 - 3 = 6 of the
    // animation. Rows after these keep "Oczekuję...", so one picture shows all three states.
    lists.SetDownloadIcon(0, 1);
    lists.SetDownloadStatus(0, "Zakończono");
    lists.SetDownloadIcon(1, 1);
    lists.SetDownloadStatus(1, "Zakończono");
    lists.SetDownloadIcon(2, 1);
    lists.SetDownloadStatus(2, "Zakończono");
    lists.SetDownloadIcon(3, 9);
    lists.SetDownloadStatus(3, "Pobieram archiwum");
    onEnd = end;
  }
  void CopyLinkedDates() override {}
  void StartUpdaterService() override {}
};

struct Machine {
  kestrova::platform::MemoryRegistry registry;
  kestrova::platform::FakeProcesses processes;
  kestrova::platform::NoWindows windows;
  kestrova::platform::FakeProgramRunner programs;
  kestrova::platform::FakeClock clock;
  kestrova::platform::AssumedAnswers user{true};
};

// Walks the wizard through one path by calling its handlers directly, in the order a user would
// cause them. The numbers in the file names are page numbers: the simple path leaves out 2, 3 and
// 5, which only the advanced branch saves. The steps are declared before the wizard, so they
// outlive it.
void RenderPath(bool advanced) {
  PictureSteps steps;
  app::TForm1 wizard(steps);
  steps.wizard = &wizard;
  app::TForm2 agreement(wizard.State());
  app::TfrmUpdate notice;
  wizard.SetDialogs(&agreement, &notice);
  wizard.FormCreate({});
  wizard.show();
  // Has to be set before the installation starts, as the picture of page 4 is named with it.
  steps.prefix = advanced ? "zaawansowana-" : "prosta-";
  // The cast is unchecked, so the control of this name must exist and be a check box.
  auto* cbAdv = static_cast<QCheckBox*>(wizard.Control("cbAdv"));
  cbAdv->setChecked(advanced);
  Save(wizard, (steps.prefix + "1-start").c_str());
  wizard.InstallButonClick();
  if (advanced) {
    Save(wizard, (steps.prefix + "2-skroty-i-katalog").c_str());
    wizard.Dalej1Click();
    Save(wizard, (steps.prefix + "3-polaczenie").c_str());
    wizard.Dalej2Click();
    Save(wizard, (steps.prefix + "5-dane").c_str());
    wizard.Dalej3Click();
  }
  // Timer handlers are called by hand, so the run does not wait for real timers.
  wizard.TimerPobierzTimer();
  Save(wizard, (steps.prefix + "6-pobieranie").c_str());
  // StartDownload must have stored the handler by now; calling an empty std::function throws.
  steps.onEnd();
  // Goes on to the finish page at once, without the delay of 20000 ms.
  wizard.tmrdelayTimer();
  Save(wizard, (steps.prefix + "7-koniec").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: wizard-pictures DIR\n";
    return 2;
  }
  // The last argument makes this replace a value already in the environment.
  setenv("KESTROVA_ASSUME", "yes", 1);
  QApplication application(argc, argv);
  // Qt's fonts need the application object, and the windows drawn below need the fonts.
  app::LoadFonts();
  g_dir = QString::fromLocal8Bit(argv[1]);
  // The result is not looked at: a directory that could not be made shows up in the first Save,
  // which ends the program.
  QDir().mkpath(g_dir);

  // Declared before the facilities that point into it, so it is destroyed after them. Both paths
  // run on this one machine.
  Machine machine;
  kestrova::platform::ScopedFacilities facilities({&machine.registry, &machine.processes,
                                                   &machine.windows, nullptr, &machine.programs,
                                                   &machine.user, &machine.clock});
  RenderPath(false);
  RenderPath(true);

  {
    app::RunState state;
    app::TForm2 agreement(state);
    agreement.show();
    Save(agreement, "umowa");
    // The scroll bar is found by its object name, and a renamed one would give null here. Qt
    // limits the value to the bar's range.
    agreement.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(750);
    Save(agreement, "umowa-przewinieta");
  }
  {
    app::TfrmUpdate notice;
    notice.show();
    Save(notice, "aktualizacja");
  }
  {
    PictureSteps steps;
    app::TForm1 wizard(steps);
    steps.wizard = &wizard;
    wizard.show();
    // Ctrl+Alt+T shows "Pokaz log".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(&wizard, &press);
    // Two sample lines are written before the button is pressed, so that the log view has
    // something to show.
    kestrova::logs::DopiszLog("Tworzę katalogi");
    kestrova::logs::DopiszLog("Zapisuję ustawienia w rejestrze");
    wizard.Button1Click();
    Save(wizard, "log-instalacji");
  }
  {
    // The failure marking on the finish page.
    PictureSteps steps;
    // The prefix stays empty in this block, so page 4 is not saved a third time.
    app::TForm1 wizard(steps);
    steps.wizard = &wizard;
    app::TForm2 agreement(wizard.State());
    app::TfrmUpdate notice;
    wizard.SetDialogs(&agreement, &notice);
    wizard.show();
    wizard.InstallButonClick();
    wizard.MarkFailure();
    steps.onEnd();
    wizard.tmrdelayTimer();
    Save(wizard, "niepowodzenie-7-koniec");
  }
  return 0;
}
