// kvdata sync, update and files: the setup's group list synchronisation,
// data download and program file fetch, run on the machine named by
// KESTROVA_ROOT against the data server of the installation settings.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/database_key.h"
#include "db/query_table.h"
#include "db/settings_location.h"
#include "install/data_directory.h"
#include "install/installation_settings.h"
#include "logs/install_log.h"
#include "net/cookie_store.h"
#include "net/download_progress.h"
#include "net/download_start.h"
#include "net/downloader.h"
#include "net/group_choices.h"
#include "net/group_list.h"
#include "net/group_loop.h"
#include "net/program_files.h"
#include "net/update_rule.h"
#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/terminal.h"
#include "platform/text_encoding.h"
#include "tools/kvdata/commands.h"

namespace kestrova::tools {
namespace {

// The data directory of the machine, its folders made when missing.
bool PrepareDataDirectory(std::string& dataDir, std::string& error) {
  const std::optional<std::string> known = install::DataDirectory();
  if (!known) {
    error = "the machine has no common application data folder";
    return false;
  }
  dataDir = *known;
  // The names are appended directly, so dataDir has to end with a separator. The first folder that
  // cannot be made ends the loop, and its path goes into the error text.
  for (const char* folder : {"Log", "Temp", "Data", "Backup", "Pobrane", "Settings"}) {
    std::error_code ec;
    if (!platform::EnsureDirectory(platform::HostPath(dataDir + folder), ec)) {
      error = dataDir + folder + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// What one command works with, as a setup run would: the installation's
// settings, the settings.db connection and the cookies of its requests.
struct Session {
  install::InstallationSettings settings = install::InstallationSettings::OfThisProgram();
  db::TDISQLite3Database database;
  net::CookieStore cookies;
};

// The machine's settings.db opened (created, upgraded) as the setup opens it.
bool OpenSettings(const char* command, Session& session, std::string& dataDir) {
  std::string error;
  if (!PrepareDataDirectory(dataDir, error)) {
    std::cerr << "kvdata " << command << ": " << error << "\n";
    return false;
  }
  const std::string path = platform::HostPath(db::InterfaceSettingsPath()).string();
  if (!db::PrzygotujBaze(session.database, path, nullptr, &error)) {
    std::cerr << "kvdata " << command << ": " << path << ": " << error << "\n";
    return false;
  }
  return true;
}

// The context points at the session's database and cookies and at PROGRESS instead of owning them,
// so both arguments must outlive every use of the result. The installDir field is left unset here;
// KvdataFiles fills it in itself.
net::WizardContext ContextFor(Session& session, const std::string& dataDir,
                              net::DownloadProgress& progress) {
  net::WizardContext context;
  context.db = &session.database;
  context.databaseKey = db::KluczBazy(session.settings);
  context.connection.host = session.settings.dataServerHost;
  context.connection.caFile = session.settings.dataServerCaFile;
  context.connection.cookies = &session.cookies;
  context.progress = &progress;
  context.dataDir = dataDir;
  return context;
}

// The download's progress on the terminal: one line, rewritten, with the
// group, its status and the bytes received.
class TerminalProgress : public net::MemoryDownloadProgress {
 public:
  // A caption without a row changes nothing, so the line keeps showing the previous group.
  // Otherwise the row's own caption becomes the one that Show looks up again on each later change
  // of the byte counts.
  void SetRowStatus(const std::string& caption, const std::string& status) override {
    const int row = net::ZnajdzWiersz(*this, caption);
    if (row < 0) return;
    MemoryDownloadProgress::SetRowStatus(caption, status);
    current_ = rows.at(row).caption;
    Show();
  }
  void SetProgressMax(int32_t maximum) override {
    MemoryDownloadProgress::SetProgressMax(maximum);
    Show();
  }
  void SetProgressPosition(int32_t position) override {
    MemoryDownloadProgress::SetProgressPosition(position);
    Show();
  }
  // Clears the progress line so that ordinary output can start at column zero. It does nothing
  // until something has been shown; calling it again later is harmless, and the next Show draws
  // the line anew.
  void Finish() {
    if (shown_) std::cerr << "\r\033[K" << std::flush;
  }

 private:
  void Show() {
    const int row = net::ZnajdzWiersz(*this, current_);
    const std::string status = row >= 0 ? rows[row].status : "";
    // The carriage return and the erase-to-end sequence remove the old line first, or a shorter
    // text would leave the tail of a longer one. It goes to standard error, which keeps standard
    // output for the results.
    std::cerr << "\r\033[K" << current_ << "  " << status << "  " << progressPosition << " / "
              << progressMax << " B" << std::flush;
    shown_ = true;
  }
  std::string current_;
  bool shown_ = false;
};

}  // namespace

// Fetches the group list and then prints the table in either case, so after a failed fetch the
// output is what the database holds at that point and only the exit code and the message tell the
// difference. Exit codes are 2 for wrong usage, 1 for failure and 0 for success.
int KvdataSync(const Arguments& args) {
  if (!args.empty()) {
    std::cerr << "usage: kvdata sync\n";
    return 2;
  }
  Session session;
  std::string dataDir;
  if (!OpenSettings("sync", session, dataDir)) return 1;
  net::MemoryDownloadProgress progress;
  std::optional<net::OfferedGroups> offered;
  const bool arrived = net::PobierzLstInw(ContextFor(session, dataDir, progress), &offered);
  db::TSQLiteTable groups(session.database, "Select Name, G3, OnSRV From LstGrp  order by G3");
  for (; !groups.Eof(); groups.Next()) {
    std::cout << groups.FieldAsString("Name") << "\t" << groups.FieldAsString("G3") << "\t"
              << groups.FieldAsString("OnSRV") << "\n";
  }
  session.database.Close();
  if (!arrived) {
    std::cerr << "kvdata sync: no group list with a valid digest arrived from "
              << session.settings.dataServerHost << "\n";
    return 1;
  }
  return 0;
}

// Ticks the chosen groups, lets a worker download them while this thread serves its queue, and
// prints each outcome as it comes. Options and group names may be mixed in any order; an unknown
// option ends the command before the database is opened.
int KvdataUpdate(const Arguments& args) {
  bool detailed = false;
  bool changedOnly = false;
  std::vector<std::string> named;
  for (const std::string& a : args) {
    if (a == "--detailed") {
      detailed = true;
    } else if (a == "--changed-only") {
      changedOnly = true;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "usage: kvdata update [--detailed] [--changed-only] [GROUP...]\n";
      return 2;
    } else {
      named.push_back(a);
    }
  }
  Session session;
  std::string dataDir;
  if (!OpenSettings("update", session, dataDir)) return 1;

  const bool terminal = platform::StandardErrorIsTerminal();
  TerminalProgress progress;
  // The groups of the list in its order, those NAMED (all without names) ticked.
  net::GroupChoices choices;
  {
    db::TSQLiteTable groups(session.database, "Select Name, G3 From LstGrp  order by G3");
    for (; !groups.Eof(); groups.Next()) {
      const std::string name = groups.FieldAsString("Name");
      choices.push_back(
          {name, named.empty() || std::find(named.begin(), named.end(), name) != named.end()});
    }
  }
  std::set<std::string> unknown(named.begin(), named.end());
  // What remains are the names that no listed group has: for B and X against A, B, C only X is
  // left. The check comes before StoreChosenGroups, so a mistyped name stops the run without
  // storing a choice. The message shows one such name, the first in sort order.
  for (const net::GroupChoice& choice : choices) unknown.erase(choice.name);
  if (!unknown.empty()) {
    std::cerr << "kvdata update: no group \"" << *unknown.begin()
              << "\" in the group list (run kvdata sync first)\n";
    session.database.Close();
    return 1;
  }
  net::WizardContext context = ContextFor(session, dataDir, progress);
  net::StoreChosenGroups(context, choices);
  // Taken before the worker starts, as the number of outcomes the exit code will expect.
  const std::size_t ticked = progress.rows.size();

  net::DownloaderSettings settings = net::SettingsFromWizard(context);
  settings.silent = !terminal;
  settings.detailedLog = detailed;
  settings.sectionLog = detailed;
  settings.onlyWhenChanged = changedOnly;
  platform::QueuedMainThread mainThread;
  std::size_t good = 0, handled = 0;
  std::string logPath;
  {
    // The block ends the worker's life before the database it uses is closed below.
    net::TPobieracz worker(settings, mainThread, &progress, &session.database);
    logPath = worker.LogPath();
    // The outcomes of this run's own worker as they come (the log may be
    // written by another run too).
    const auto report = [&] {
      const auto outcomes = worker.OutcomesSoFar();
      // The index handled lives outside the lambda, so each call goes on where the last one
      // stopped: after two outcomes it is 2, and a third one prints alone.
      for (; handled < outcomes.size(); ++handled) {
        const auto& [group, outcome] = outcomes[handled];
        progress.Finish();
        std::cout << group << "\t" << outcome << std::endl;
        if (net::IsGoodOutcome(outcome)) ++good;
      }
    };
    worker.Start();
    mainThread.RunUntil([&] {
      report();
      return worker.Ended();
    });
    // An outcome may be added between the last report and the moment Ended turns true; this call
    // picks it up.
    report();
  }
  progress.Finish();
  session.database.Close();
  std::cout << good << " of " << ticked << " groups succeeded\n";
  std::cout << "log: " << platform::HostPath(logPath).string() << "\n";
  // Both tests are needed. With 3 ticked, 2 handled and both good, the first fails; with 3 handled
  // and 2 good, the second does. When nothing was ticked and nothing handled, the result is 0.
  return handled == ticked && good == handled ? 0 : 1;
}

// Works in two passes over the file list, one to collect and one to fetch, and then judges success
// by the digests of the files on disk instead of by what the passes report.
int KvdataFiles(const Arguments& args) {
  if (args.size() != 1) {
    std::cerr << "usage: kvdata files DIR\n";
    return 2;
  }
  Session session;
  std::string dataDir;
  if (!OpenSettings("files", session, dataDir)) return 1;
  // DIR is a Windows path of the machine ("C:\\...") or a host path below it.
  std::string installDir = args[0];
  // A colon as second character marks a Windows path, which is kept as it is. Anything else is
  // made absolute on the host and translated; the same test afterwards catches a path that has no
  // place on the machine.
  if (installDir.size() < 2 || installDir[1] != ':') {
    installDir = platform::Machine::Current().WindowsPath(platform::AbsolutePath(args[0]));
  }
  if (installDir.size() < 2 || installDir[1] != ':') {
    std::cerr << "kvdata files: " << args[0] << " is not on the machine "
              << platform::Machine::Current().Root().string() << "\n";
    session.database.Close();
    return 1;
  }
  // File names are appended straight to directories later, so "C:\\Kestro" becomes "C:\\Kestro\\".
  // The length test above guarantees that back() has a character to read.
  if (installDir.back() != '\\') installDir += "\\";
  platform::EnsureDirectory(platform::HostPath(installDir));

  net::MemoryDownloadProgress progress;
  net::WizardContext context = ContextFor(session, dataDir, progress);
  context.installDir = installDir;
  if (!net::PobierzListePlikow(context)) {
    std::cerr << "kvdata files: no file list with a valid digest arrived from "
              << context.connection.host << "\n";
    session.database.Close();
    return 1;
  }
  // The installation's pass collects the archives still needed; the
  // download pass fetches them, each with its row in the download list.
  std::vector<std::string> needed;
  net::SprawdzPliki(context, false, needed);
  for (const std::string& zip : needed) {
    // The lookup keeps one row per archive, even if a name comes up twice in the list.
    if (net::ZnajdzWiersz(progress, zip) < 0) progress.AddRow(zip, "Oczekuję...");
  }
  std::vector<std::string> unused;
  net::SprawdzPliki(context, true, unused);

  bool allGood = true;
  db::TSQLiteTable files(session.database, "Select Nazwa, MD, ZIP From FileVer");
  for (; !files.Eof(); files.Next()) {
    const std::string name = files.FieldAsString("Nazwa");
    const std::string md = files.FieldAsString("MD");
    std::string outcome;
    // A digest of "0" means there is nothing to compare, so such a file is listed but has no
    // effect on the exit code.
    if (md == "0") {
      outcome = "not managed";
    } else {
      const std::string file = net::TargetDirectory(context, name) + name;
      // The digests are hexadecimal text, where upper and lower case mean the same value.
      const bool current = platform::EqualsIgnoreCase(net::MD5Pliku(file), md);
      const int row = net::ZnajdzWiersz(progress, files.FieldAsString("ZIP"));
      // A row exists only for an archive the first pass asked for. A matching file with a row was
      // therefore fetched in this run, and one without a row was already current; a digest that
      // differs is a failure with or without a row.
      outcome = current ? (row >= 0 ? "downloaded" : "up to date") : "FAILED";
      if (!current) allGood = false;
      outcome += "\t" + platform::HostPath(file).string();
    }
    std::cout << name << "\t" << outcome << "\n";
  }
  session.database.Close();
  return allGood ? 0 : 1;
}

}  // namespace kestrova::tools
