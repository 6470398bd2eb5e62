#include "app/installation_driver.h"

#include <cstdlib>
#include <exception>
#include <optional>

#include "base/messages.h"
#include "install/process_utils.h"
#include "install/registry_settings.h"
#include "logs/install_log.h"
#include "net/download_progress.h"
#include "net/group_list.h"
#include "platform/environment.h"
#include "platform/facilities.h"
#include "platform/processes.h"
#include "platform/program_runner.h"
#include "platform/run_incidents.h"
#include "platform/system_clock.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

namespace pf = kestrova::platform;

namespace {

constexpr const char* kServiceExe = "AktKVSRV.exe";
/// How long the driver waits for the updater service's process to go.
constexpr uint32_t kServiceWaitMs = 10000;

// Ends the program's process when it runs; the platform's refusal is raised.
void EndIfRunning(const char* exeName) {
  if (std::optional<uint32_t> pid = install::ZnajdzProces(exeName)) install::ZakonczProces(*pid);
}

// The product site without a closing "/", so that a path can follow it.
std::string SiteWithoutSlash(std::string site) {
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// A step whose failures are raised: done when it returns.
std::function<StepResult()> DoneUnlessRaised(std::function<void()> step) {
  return [step = std::move(step)] {
    step();
    return StepResult::Done();
  };
}

// A step that answers whether it succeeded and writes its own lines.
StepResult Succeeded(bool ok) { return ok ? StepResult::Done() : StepResult::Failed(); }

}  // namespace

int FinishDelayMs() {
  // A test of the whole program shortens the wait for the finish page.
  if (std::optional<std::string> text = pf::EnvironmentValue("KESTROVA_TEST_FINISH_DELAY_MS")) {
    const int ms = std::atoi(text->c_str());
    if (ms > 0) return ms;
  }
  return kFinishDelayMs;
}

std::string MissingPartsText(const MissingParts& missing) {
  std::string text;
  if (!missing.groups.empty()) {
    text += "Nie pobrano danych grup: " + JoinNames(missing.groups) + ".";
  }
  if (!missing.programFiles.empty()) {
    if (!text.empty()) text += ' ';
    text += "Nie pobrano plików programu: " + JoinNames(missing.programFiles) + ".";
  }
  if (!missing.earlier.empty()) {
    if (!text.empty()) text += ' ';
    text += "Pozostała poprzednia wersja: " + JoinNames(missing.earlier) + ".";
  }
  return text;
}

InstallationDriver::InstallationDriver(InstallationSteps& steps, InstallationView& view,
                                       RunContext& run)
    : steps_(steps), view_(view), run_(run), state_(run.install.state) {}

std::vector<DriverStep> InstallationDriver::Plan() {
  using F = OnFailure;
  return {
      {"AktKVSRV.exe", [this] { return EndServiceProcess(); }, F::kEndPress},
      {"ZamknijOkno TAktualizator", [this] { return CloseUpdaterWindows(); }, F::kEndPress},
      {"Oczekiwanie na zamknięcie usługi", [this] { return WaitForService(); }, F::kCannotFail},
      {"Kestro.exe", [this] { return EndPrograms(); }, F::kEndPress},
      {"FinishEarlierSetAside", DoneUnlessRaised([this] { steps_.FinishEarlierSetAside(); }),
       F::kStopInstallation},
      {"Deinstall", [this] { return RemoveEarlierVersion(); }, F::kStopInstallation},
      {"Proszę czekać...", DoneUnlessRaised([this] { view_.FilesBegin(); }), F::kCannotFail},
      {"UtworzKatalogi", [this] { return Succeeded(steps_.UtworzKatalogi()); },
       F::kStopInstallation},
      {"ZapiszUstawienie", [this] { return StoreConnection(); }, F::kStopInstallation},
      {"UsunStarePliki", [this] { return Succeeded(steps_.UsunStarePliki()); },
       F::kStopInstallation},
      {"ZapiszPortfele", DoneUnlessRaised([this] { steps_.ZapiszPortfele(); }),
       F::kStopInstallation},
      {"ZapiszPlikiZasobow", DoneUnlessRaised([this] { steps_.ZapiszPlikiZasobow(); }),
       F::kStopInstallation},
      {"TworzWpisy", DoneUnlessRaised([this] { steps_.TworzWpisy(); }), F::kStopInstallation},
      {"RejestrujRozszerzenie", DoneUnlessRaised([this] { steps_.RejestrujRozszerzenie(); }),
       F::kStopInstallation},
      {"PrzygotujBaze", DoneUnlessRaised([this] { steps_.PrzygotujBaze(); }), F::kToTheEnd},
      {"PobierzListePlikow", DoneUnlessRaised([this] { steps_.PobierzListePlikow(); }),
       F::kToTheEnd},
      {"SprawdzPliki", DoneUnlessRaised([this] { steps_.SprawdzPliki(false, components_); }),
       F::kToTheEnd},
      {"Pobieram", DoneUnlessRaised([this] {
         for (const std::string& name : components_) {
           view_.Progress().AddRow(name, base::ExpandLineBreaks("Oczekuję..."));
         }
       }),
       F::kCannotFail},
      {"PobierzLstInw", [this] { return FetchGroupList(); }, F::kGoOnWithoutGroupList},
      {"ListaInwestycji", [this] { return PlaceGroupChoice(); }, F::kCannotFail},
  };
}

void InstallationDriver::Install() {
  view_.InstallationBegins();
  components_.clear();
  // Taken once, before any step, so the order of the steps cannot change
  // which choices they see.
  TakeChoices();
  for (const DriverStep& step : Plan()) {
    const StepResult result = Run(step);
    if (!result.done && EndsTheTable(step, result)) return;
  }
  EndOfInstallation();
}

StepResult InstallationDriver::Run(const DriverStep& step) {
  if (step.onFailure == OnFailure::kCannotFail) return step.run();
  try {
    return step.run();
  } catch (const std::exception& error) {
    return StepResult::Failed(error.what());
  }
}

bool InstallationDriver::EndsTheTable(const DriverStep& step, const StepResult& result) {
  // Every failure with words of its own is in install.log, the platform's
  // refusal to end a program too (it is also shown to the person).
  if (result.failure) run_.log.DopiszLog(*result.failure);
  switch (step.onFailure) {
    case OnFailure::kCannotFail:
      return false;
    case OnFailure::kEndPress:
      view_.ProgramsNotEnded(result.failure.value_or(""));
      return true;
    case OnFailure::kStopInstallation:
      stopped_ = true;
      // Nothing new was laid out: the earlier version comes back.
      steps_.FinishEarlierSetAside();
      // An unattended run leaves its install log too.
      if (state_.RepairMode) {
        run_.log.LogRunIncidents();
        run_.log.SaveTo(steps_.DataDir() + "install.log");
      }
      view_.InstallationStopped(result.failure.value_or(""));
      return true;
    case OnFailure::kToTheEnd:
      EndOfInstallation();
      return true;
    case OnFailure::kGoOnWithoutGroupList:
      // A full local disk is named as the cause (in the log too); otherwise
      // the connection.
      run_.log.LogRunIncidents();
      pf::Os().user->ShowMessage(pf::MessageKind::Error, "Instalator",
                                 base::ExpandLineBreaks(net::GroupListFailureMessage(
                                     run_.install.settings.productSite, run_.incidents)));
      groupListFailed_ = true;
      view_.GroupListFailed();
      return false;
  }
  return true;
}

StepResult InstallationDriver::EndServiceProcess() {
  EndIfRunning(kServiceExe);
  return StepResult::Done();
}

StepResult InstallationDriver::CloseUpdaterWindows() {
  install::ZamknijOkno("TAktualizator");
  install::ZamknijOkno("TAktualizatorKV");
  return StepResult::Done();
}

StepResult InstallationDriver::WaitForService() {
  pf::SystemClock& clock = *pf::Os().clock;
  const uint32_t t0 = clock.TickCount();
  view_.Progress().SetProgressLabel("Oczekiwanie na zamknięcie usługi");
  view_.ServiceWaitBegins();
  // The elapsed time is counted modulo 2^32, so a tick count that wraps
  // during the wait does not end or lengthen it.
  while (clock.TickCount() - t0 < kServiceWaitMs) {
    view_.ServiceWaitTick();
    clock.Sleep(10);
    if (!install::ZnajdzProces(kServiceExe)) break;
  }
  view_.ServiceWaitEnds();
  return StepResult::Done();
}

StepResult InstallationDriver::EndPrograms() {
  install::ZamknijOkno("TKESTROGL");
  EndIfRunning("Aktualizator.exe");
  EndIfRunning("Kestro.exe");
  return StepResult::Done();
}

StepResult InstallationDriver::RemoveEarlierVersion() {
  // A repair over a version above the threshold keeps the earlier version.
  if (state_.RepairMode && !state_.FullInstall) return StepResult::Done();
  // What is removed now is kept aside until its new version has arrived;
  // what cannot be kept aside is not removed.
  if (!steps_.SetAsideEarlierVersion()) return StepResult::Failed(install::kSetAsideFailedMessage);
  steps_.Deinstall(false);
  return StepResult::Done();
}

void InstallationDriver::TakeChoices() {
  choices_ = view_.Choices();
  steps_.Choose(choices_);
}

StepResult InstallationDriver::StoreConnection() {
  if (state_.DiagnosticMode) install::ZapiszUstawienie("Admin", "1");
  if (choices_.cbProxy) {
    install::ZapiszUstawienie("Proxy", "1");
    install::ZapiszUstawienie("PA", choices_.edtProxy);
    install::ZapiszUstawienie("PP", choices_.edtPort);
  } else {
    install::ZapiszUstawienie("Proxy", "0");
  }
  return StepResult::Done();
}

StepResult InstallationDriver::FetchGroupList() {
  std::optional<net::OfferedGroups> offered;
  const bool arrived = steps_.PobierzLstInw(offered);
  if (offered) view_.OfferGroups(*offered);
  // PobierzLstInw wrote why in the install log.
  return Succeeded(arrived);
}

StepResult InstallationDriver::PlaceGroupChoice() {
  if (view_.Advanced()) view_.ShowGroupChoice();
  return StepResult::Done();
}

void InstallationDriver::EndOfInstallation() {
  components_.clear();
  view_.Progress().SetProgressLabel("");
  view_.InstallationEnds();
  view_.TickAllGroups();
  if (!view_.Advanced()) StartDownload();
}

void InstallationDriver::StartDownload() {
  view_.DownloadBegins();
  steps_.StartDownload(view_.ChosenGroups(), view_.Progress(), [this] { DownloadEnded(); });
  // The program files came during the start sequence: those that did not
  // get their earlier version back.
  steps_.PutBackMissingProgramFiles();
  steps_.CopyLinkedDates();
}

void InstallationDriver::DownloadEnded() {
  // Looked at while the wizard's settings.db connection is still open and
  // before the updater service starts on the files.
  steps_.PutBackMissingGroups();
  missing_ = steps_.NotArrived();
  const install::RestoredParts restored = steps_.RestoredEarlierParts();
  missing_.earlier = restored.programFiles;
  missing_.earlier.insert(missing_.earlier.end(), restored.groups.begin(), restored.groups.end());
  steps_.StartUpdaterService();
  downloadOver_ = true;
  net::DownloadProgress& progress = view_.Progress();
  progress.SetProgressLabel("Weryfikacja instalacji");
  progress.ShowProgress(true);
  view_.DownloadEnded();
}

void InstallationDriver::Finish() {
  if (pf::ProgramRunner* programs = pf::Os().programs) {
    programs->ShellOpen(choices_.katalogExe + "Aktualizator.exe", " SLEEP_OFF", "",
                        pf::ShowState::Normal);
    programs->ShellChangeNotify();
  }
  if (const std::string text = MissingPartsText(missing_); !text.empty()) run_.log.DopiszLog(text);
  state_.InstallCompleted = true;
  // An unattended run leaves its install log too.
  if (state_.RepairMode) {
    run_.log.LogRunIncidents();
    run_.log.SaveTo(steps_.DataDir() + "install.log");
  }
  view_.ShowFinish(missing_);
}

void InstallationDriver::Close(bool runProgram) {
  run_.log.LogRunIncidents();
  run_.log.SaveTo(steps_.DataDir() + "install.log");
  pf::ProgramRunner* programs = pf::Os().programs;
  if (!programs) return;
  if (runProgram && state_.InstallCompleted) {
    programs->ShellOpen(choices_.katalogExe + "Kestro.exe", "", "", pf::ShowState::Normal);
  }
  programs->ShellOpen(SiteWithoutSlash(run_.install.settings.productSite) + "/dziekujemy.html", "",
                      "", pf::ShowState::Normal);
}

RunResult InstallationDriver::Result() const {
  if (stopped_) return RunResult::kStopped;
  if (groupListFailed_) return RunResult::kNoGroupList;
  // A registry hive held by another program or a full disk left some of
  // the installation unwritten.
  if (!missing_.Empty() || run_.incidents.Happened(pf::Incident::RegistryLocked) ||
      run_.incidents.Happened(pf::Incident::DiskFull)) {
    return RunResult::kIncomplete;
  }
  return RunResult::kInstalled;
}

}  // namespace kestrova::app
