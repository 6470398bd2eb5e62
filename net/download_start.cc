/*
 * Carries the wizard from the user's choices to a running downloader. The ticks are stored first,
 * then the program files are fetched, and only a full install goes on to build settings and start
 * a worker. Exceptions derived from std::exception end the sequence in the install log instead of
 * reaching the caller.
 */
#include "net/download_start.h"

#include <exception>

#include "base/file_utils.h"
#include "base/messages.h"
#include "db/commit_on_exit.h"
#include "db/statements.h"
#include "logs/install_log.h"
#include "net/group_list.h"
#include "net/program_files.h"
#include "platform/file_system.h"
#include "platform/machine.h"

namespace kestrova::net {

void StoreChosenGroups(const WizardContext& context, const GroupChoices& choices) {
  if (choices.empty()) return;
  db::TDISQLite3Database& db = *context.db;
  db::CommitOnExit transaction(db);
  for (const GroupChoice& choice : choices) {
    const std::string& name = choice.name;
    if (choice.ticked) {
      // Without a progress display only the row is skipped; the tick is still stored.
      if (context.progress) {
        context.progress->AddRow(name, base::ExpandLineBreaks("Oczekuję..."));
      }
      db::WykonajSQL(db, "Update LstGrp SET WL='1' Where Name=?1", {name});
    } else {
      db::WykonajSQL(db, "Update LstGrp SET WL='0', NI='0', NZ='0', NP='0' Where Name=?1", {name});
    }
  }
}

void FetchMissingProgramFiles(const WizardContext& context) {
  std::vector<std::string> unused;
  SprawdzPliki(context, true, unused);
  // The file is tested before each retry: if it arrives with the first retry, the second pass
  // breaks out after two SprawdzPliki calls and one new list. After the third retry the function
  // returns without reporting whether the file is there.
  for (int retry = 0; retry < 3; ++retry) {
    if (platform::PathExists(platform::HostPath(context.installDir + "Kestro.exe"))) break;
    PobierzListePlikow(context);
    SprawdzPliki(context, true, unused);
  }
}

DownloaderSettings SettingsFromWizard(const WizardContext& context) {
  DownloaderSettings settings;
  settings.connection = context.connection;
  settings.dataDir = context.dataDir;
  settings.databaseKey = context.databaseKey;
  settings.tempDir = base::KatalogTymczasowy();
  settings.autoUpdate = true;
  // Needs dataDir set above, as the name is claimed for that directory.
  settings.logFileName = ClaimLogFileName(settings.dataDir, LogFileNameNow());
  settings.detailedLog = context.diagnosticMode;
  settings.sectionLog = context.diagnosticMode;
  return settings;
}

std::unique_ptr<TPobieracz> StartDownloadSequence(const WizardContext& context,
                                                  const GroupChoices& choices, bool fullInstall,
                                                  platform::MainThread& mainThread,
                                                  std::function<void()> endHandler) {
  try {
    StoreChosenGroups(context, choices);
    // The bar and its label show the program files' bytes as they come.
    if (context.progress) context.progress->ShowProgress(true);
    FetchMissingProgramFiles(context);
    if (!fullInstall) {
      CopyLinkedDates(*context.db);
      // Runs inside the try block, so an exception from the handler is logged as well.
      if (endHandler) endHandler();
      return nullptr;
    }
    auto worker = std::make_unique<TPobieracz>(SettingsFromWizard(context), mainThread,
                                               context.progress, context.db);
    logs::DopiszLog(context.installLog, "Thread Start");
    // The handler must be in place before Start, or a worker that ends quickly could finish
    // without it.
    worker->SetEndHandler(std::move(endHandler));
    worker->Start();
    return worker;
  } catch (const std::exception& e) {
    logs::DopiszLog(context.installLog, e.what());
    // A null result alone does not tell a failure from a run without full install.
    return nullptr;
  }
}

}  // namespace kestrova::net
