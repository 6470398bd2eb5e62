// The installation driver ("dalej >>>" on the connection page), the start
// of the download, the end of the download and the finish page.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <exception>

#include "app/qt_download_window.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "install/installation_choices.h"
#include "install/installation_settings.h"
#include "install/messages.h"
#include "install/process_utils.h"
#include "install/registry_settings.h"
#include "logs/install_log.h"
#include "net/download_window.h"
#include "platform/facilities.h"
#include "platform/processes.h"
#include "platform/program_runner.h"
#include "platform/system_clock.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

namespace pf = kestrova::platform;

namespace {

// One name serves both the request to end the process and the polling in Dalej2Click, so the wait
// watches the same process that was ended.
constexpr const char* kServiceExe = "AktKVSRV.exe";
/// How long the driver waits for the updater service's process to go.
constexpr uint32_t kServiceWaitMs = 10000;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Ends the program's process when it runs; the platform's refusal is raised.
void EndIfRunning(const char* exeName) {
  // With no such process running there is no pid and nothing happens, so callers need not check
  // first.
  if (std::optional<uint32_t> pid = install::ZnajdzProces(exeName)) install::ZakonczProces(*pid);
}

// The product site without a closing "/", so that a path can follow it.
std::string SiteWithoutSlash(std::string site) {
  while (!site.empty() && site.back() == '/') site.pop_back();
  // Removes the whole run of closing slashes: a site ending in "pl//" ends in "pl". The loop tests
  // for empty first, because back() on an empty string is undefined.
  return site;
}

}  // namespace

// Runs the installation from the press of the button up to the offered download. There are three
// ways a failure is handled: an OsError while programs are being ended returns with the button
// still usable, a false InstallFiles leads to the finish group, and an exception while the file
// lists are prepared is logged and the run goes on.
void TForm1::Dalej2Click() {
  wstecz2_->hide();
  if (cbAdv_->isChecked()) MoveGroup(connectionGroup_, kConnectionDistance);
  try {
    EndIfRunning(kServiceExe);
    install::ZamknijOkno("TAktualizator");
    install::ZamknijOkno("TAktualizatorKV");

    // Wait up to 10 seconds for the updater service's process to go.
    pf::SystemClock& clock = *pf::Os().clock;
    // Taken after the service has been told to end, so the limit covers just the wait. Example of
    // a wrap: t0 = 4294967290 and a later count of 10 give 16 ms elapsed.
    const uint32_t t0 = clock.TickCount();
    lists_->SetProgressLabel("Oczekiwanie na zamknięcie usługi");
    SetProgressPosition(0);
    lblPobieram_->show();
    progress_->show();
    Repaint();
    // The elapsed time is counted modulo 2^32, so a tick count that wraps
    // during the wait does not end or lengthen it.
    while (clock.TickCount() - t0 < kServiceWaitMs) {
      progress_->setMaximum(1000);
      // Steps of 10 out of 1000 fill the bar in about 100 turns, some one second of sleeping, so
      // the bar shows activity and not the share of the ten seconds used.
      SetProgressPosition(progress_->value() + 10);
      // The loop holds up the event loop, so the bar must be painted directly to be seen moving.
      if (progress_->isVisible()) progress_->repaint();
      clock.Sleep(10);
      // The check follows the sleep, so there is at least one pause even when the service is
      // already gone. Running out of time is no error; the steps below follow either way.
      if (!install::ZnajdzProces(kServiceExe)) break;
    }
    lblPobieram_->hide();
    progress_->hide();

    install::ZamknijOkno("TKESTROGL");
    EndIfRunning("Aktualizator.exe");
    EndIfRunning("Kestro.exe");
  } catch (const pf::OsError& error) {
    // "dalej >>>" can be pressed again.
    pf::Os().user->ShowMessage(pf::MessageKind::Error, "Instalator", error.what());
    // Nothing has been set aside or removed yet, and dalej2_ is disabled only further down, so the
    // page can be used again.
    return;
  }
  steps_.FinishEarlierSetAside();
  // Only a repair run without FullInstall skips this block. An ordinary run enters it whatever
  // FullInstall says, and so does a repair run with FullInstall set.
  if (!(state_.RepairMode && !state_.FullInstall)) {
    steps_.SetAsideEarlierVersion();
    steps_.Deinstall(false);
  }

  // Disabled before the long steps, so a second press cannot start them again.
  dalej2_->setEnabled(false);
  exitButton_->hide();
  if (!state_.RepairMode) {
    lists_->SetProgressLabel(install::ExpandLineBreaks("Proszę czekać..."));
    lblPobieram_->show();
    lblPobieram_->repaint();
  }
  // False stands both for a step that refused and for an exception, which InstallFiles has already
  // logged.
  if (!InstallFiles()) {
    installationStopped_ = true;
    steps_.FinishEarlierSetAside();
    // The wizard offers its failure marking and "zamknij" as the way out.
    MarkFailure();
    lblPobieram_->hide();
    dalej2_->hide();
    MoveGroup(finishGroup_, -kFinishDistance);
    // Dalej4Click starts Kestro.exe only when this box is ticked, so a stopped installation does
    // not launch it.
    cbRun_->setChecked(false);
    ToSlot(dalej4_);
    dalej4_->setEnabled(true);
    dalej4_->show();
    // A repair run is unattended, so no one would press the button just shown.
    if (state_.RepairMode) CloseWizard();
    return;
  }

  std::vector<std::string> components;
  try {
    steps_.PrzygotujBaze();
    steps_.PobierzListePlikow();
    // Fills components with names, and each name gets a waiting row in the download list below.
    steps_.SprawdzPliki(false, components);
    for (const std::string& name : components) {
      lists_->AddDownloadRow(name, install::ExpandLineBreaks("Oczekuję..."));
    }
    if (!steps_.PobierzLstInw()) {
      pf::Os().user->ShowMessage(
          pf::MessageKind::Error, "Instalator",
          install::ExpandLineBreaks("Wystąpiły problemy w połączeniu internetowym.\rOdwiedź stronę " +
                                    install::Settings().productSite +
                                    ", pobierz najnowszą wersję programu i spróbuj ponownie."));
      MarkFailure();
    }
    // The advanced path stops at this list until dalej3_ is pressed. The basic path calls
    // Dalej3Click itself at the end of the method.
    if (cbAdv_->isChecked()) ShowLists(listaInwestycji_);
  } catch (const std::exception& error) {
    logs::DopiszLog(error.what());
  }
  components.clear();
  dalej2_->hide();
  ToSlot(dalej3_);
  dalej3_->setEnabled(true);
  dalej3_->show();
  lists_->SetProgressLabel("");
  if (!state_.RepairMode) lblPobieram_->repaint();
  for (int row = 0; row < lists_->GroupCount(); ++row) lists_->SetGroupIcon(row, net::kIconDone);
  if (!cbAdv_->isChecked()) Dalej3Click();
}

// Copies the controls into the shared installation choices and then runs the file steps in order.
// Exceptions end here as a logged false, so the caller has a single failure to handle.
bool TForm1::InstallFiles() {
  try {
    install::InstallationChoices& choices = install::TheInstallationChoices();
    choices.katalogExe = Utf8(katalogExe_->text());
    choices.cbpulpit = cbpulpit_->isChecked();
    choices.cbstart = cbstart_->isChecked();
    choices.cbfast = cbfast_->isChecked();
    choices.cbProxy = cbProxy_->isChecked();
    choices.edtProxy = Utf8(edtProxy_->text());
    choices.edtPort = Utf8(edtPort_->text());
    choices.repairMode = state_.RepairMode;
    choices.diagnosticMode = state_.DiagnosticMode;

    if (!steps_.UtworzKatalogi()) return false;
    if (state_.DiagnosticMode) install::ZapiszUstawienie("Admin", "1");
    if (cbProxy_->isChecked()) {
      install::ZapiszUstawienie("Proxy", "1");
      install::ZapiszUstawienie("PA", choices.edtProxy);
      install::ZapiszUstawienie("PP", choices.edtPort);
    } else {
      install::ZapiszUstawienie("Proxy", "0");
    }
    // Old files go before ZapiszPlikiZasobow writes the new ones. A false result stops the run
    // before that writing starts.
    if (!steps_.UsunStarePliki()) return false;
    steps_.ZapiszPortfele();
    steps_.ZapiszPlikiZasobow();
    steps_.TworzWpisy();
    steps_.RejestrujRozszerzenie();
    return true;
  } catch (const std::exception& error) {
    logs::DopiszLog(error.what());
    return false;
  }
}

void TForm1::Dalej3Click() {
  dalej3_->setEnabled(false);
  listaInwestycji_->hide();
  ShowLists(pobieram_);
  // KoniecPobierania is reached through this callback. It captures the window itself, so the
  // window must outlive the download.
  steps_.StartDownload([this] { KoniecPobierania(); });
  steps_.PutBackMissingProgramFiles();
  steps_.CopyLinkedDates();
}

// Does the work that follows the download and then starts two timers. The finish page is not shown
// from here but from tmrdelayTimer, when tmrdelay_ fires.
void TForm1::KoniecPobierania() {
  steps_.PutBackMissingGroups();
  steps_.StartUpdaterService();
  lists_->SetProgressLabel("Weryfikacja instalacji");
  lists_->ShowProgress(true);
  // The wait for the service left the maximum at 1000, so the range is set again before the
  // position.
  progress_->setMaximum(100);
  SetProgressPosition(0);
  prg_->start();
  tmrdelay_->start();
}

// Turns the heading into a failure notice and hides both back buttons, so the earlier pages can no
// longer be reached from here.
void TForm1::MarkFailure() {
  lbl1_->setText(Text(install::ExpandLineBreaks("Instalacja zakończona niepowodzeniem")));
  lbl1_->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
  // The label keeps its old size when its text changes, and a longer text would be cut off.
  lbl1_->adjustSize();
  for (QWidget* control : std::initializer_list<QWidget*>{lbl2_, lbl3_, lbl4_, wstecz1_, wstecz2_}) {
    control->hide();
  }
  failureMarked_ = true;
}

void TForm1::tmrdelayTimer() {
  prg_->stop();
  // Stopped here so that one start of the timer leads to one run of this method; a second run
  // would move finishGroup_ again.
  tmrdelay_->stop();
  pobieram_->hide();
  progress_->hide();
  lblPobieram_->hide();
  dalej3_->hide();
  ToSlot(dalej4_);
  dalej4_->setEnabled(true);
  dalej4_->show();
  MoveGroup(finishGroup_, -kFinishDistance);
  const std::string katalog = Utf8(katalogExe_->text());
  pf::ProgramRunner* programs = pf::Os().programs;
  if (programs) {
    // The file name is appended without a separator, so the folder text must end in a backslash,
    // as the default set in InstallButonClick does.
    programs->ShellOpen(katalog + "Aktualizator.exe", " SLEEP_OFF", "", pf::ShowState::Normal);
    programs->ShellChangeNotify();
  }
  // Dalej4Click asks for this flag before it starts Kestro.exe. The path of a stopped installation
  // never gets here and leaves the flag alone.
  state_.InstallCompleted = true;
  if (state_.RepairMode) {
    cbRun_->setChecked(false);
    if (notice_) notice_->ShowModal();
    // An unattended run leaves its install log too.
    logs::TheInstallLog().SaveTo(steps_.DataDir() + "install.log");
    // A repair run closes here without passing through Dalej4Click, which is why the log is saved
    // just above.
    CloseWizard();
  }
}

void TForm1::Dalej4Click() {
  logs::TheInstallLog().SaveTo(steps_.DataDir() + "install.log");
  pf::ProgramRunner* programs = pf::Os().programs;
  if (programs) {
    // Both are needed: the user's tick and an installation that reached tmrdelayTimer.
    if (cbRun_->isChecked() && state_.InstallCompleted) {
      programs->ShellOpen(Utf8(katalogExe_->text()) + "Kestro.exe", "", "", pf::ShowState::Normal);
    }
    // The closing slash is stripped first, so a site stored with or without one gives a single "/"
    // before the page name.
    programs->ShellOpen(SiteWithoutSlash(install::Settings().productSite) + "/dziekujemy.html", "",
                        "", pf::ShowState::Normal);
  }
  CloseWizard();
}

}  // namespace kestrova::app
