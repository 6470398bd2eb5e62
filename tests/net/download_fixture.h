// Test support for the data routines: a machine root of its own with the
// data directory and a fresh settings.db, the real demo data server, an
// in-memory group list and progress, a queued main thread, a recording registry, clock and
// user, and the worker run to its end.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataserver_process.h"
#include "db/database_key.h"
#include "db/query_table.h"
#include "db/settings_database.h"
#include "logs/download_log.h"
#include "logs/install_log.h"
#include "net/archive_merge.h"
#include "net/download_progress.h"
#include "net/downloader.h"
#include "net/group_choices.h"
#include "net/group_list.h"
#include "net/requests.h"
#include "net/wizard_context.h"
#include "platform/emulated/host_clock.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/run_incidents.h"
#include "platform/text_encoding.h"
#include "platform/user_interaction.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/memory_registry.h"
#include "support/fakes/recording_user_interaction.h"

namespace kestrova::net::testing {

namespace fs = std::filesystem;

inline constexpr const char* kDataDir = "C:\\ProgramData\\Kestrova\\";
inline constexpr const char* kInstallDir = "C:\\Program Files\\Norvik\\Kestrova\\";

/// Counts the transactions a connection commits while it lives (each
// statement outside a transaction commits one of its own).
class CommitCounter {
 public:
  explicit CommitCounter(db::TDISQLite3Database& db) : db_(db) {
    sqlite3_commit_hook(db_.Handle(), &CommitCounter::Count, this);
  }
  ~CommitCounter() { sqlite3_commit_hook(db_.Handle(), nullptr, nullptr); }
  int Commits() const { return commits_; }

 private:
  static int Count(void* self) {
    ++static_cast<CommitCounter*>(self)->commits_;
    return 0;
  }
  db::TDISQLite3Database& db_;
  int commits_ = 0;
};

/// The lines of a download log file, without time stamps and indentation.
inline std::vector<std::string> DownloadLogLines(const fs::path& hostFile) {
  std::vector<std::string> lines;
  std::ifstream in(hostFile, std::ios::binary);
  std::string raw;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = platform::Cp1250ToUtf8(raw);
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) {
      const size_t text = line.find_first_not_of('\t', tab);
      line = text == std::string::npos ? std::string() : line.substr(text);
    }
    lines.push_back(line);
  }
  return lines;
}

inline std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                         const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& l : lines) {
    if (l.rfind(prefix, 0) == 0) found.push_back(l);
  }
  return found;
}

class DownloadFixture {
 public:
  DownloadFixture()
      : previousRoot_((fs::create_directories(machine_.Path() / "drive_c"),
                       platform::Machine::UseRoot(machine_.Path()))),
        facilities_(Replacements()) {
    for (const char* folder : {"Data", "Log", "Temp", "Pobrane", "Settings", "Backup"}) {
      fs::create_directories(Host(std::string(kDataDir) + folder));
    }
    fs::create_directories(Host(kInstallDir));
    log_.SetLines({});
    OpenWizardDb();
  }
  ~DownloadFixture() {
    wizardDb_.Close();
    platform::Machine::UseRoot(previousRoot_);
  }

  static fs::path Host(const std::string& windowsPath) { return platform::HostPath(windowsPath); }
  static fs::path DataDb(const std::string& group) {
    return Host(ArchiveFilePath(kDataDir, group));
  }

  void StartServer(const std::vector<std::string>& args = {}) {
    server_.reset();
    server_ = std::make_unique<DataServerProcess>(args);
  }
  DataServerProcess& Server() { return *server_; }

  /// The key of an encrypted settings.db, as the product's programs derive it.
  static std::string ProgramKey() {
    return db::KluczBazy(install::InstallationSettings::OfThisProgram());
  }

  void OpenWizardDb() {
    db::PrzygotujBaze(wizardDb_, Host(std::string(kDataDir) + "Settings\\settings.db").string(),
                      &log_);
  }

  WizardContext Context() {
    WizardContext context;
    context.db = &wizardDb_;
    context.installLog = &log_;
    context.databaseKey = ProgramKey();
    context.connection.host = server_ ? server_->Host() : "127.0.0.1:9";
    context.connection.cookies = &cookies_;
    context.connection.readTimeout = std::chrono::milliseconds(10000);
    context.progress = &progress_;
    context.dataDir = kDataDir;
    context.installDir = kInstallDir;
    return context;
  }

  /// PobierzLstInw with the group list kept here as the wizard keeps it:
  /// replaced, every group unticked, when the list was merged.
  bool SyncGroupList() {
    std::optional<OfferedGroups> offered;
    const bool arrived = PobierzLstInw(Context(), &offered);
    if (offered) {
      groups_ = *offered;
      choices_.clear();
      for (const OfferedGroup& group : groups_) choices_.push_back({group.name, false});
    }
    return arrived;
  }

  /// The group list synchronised and every group ticked.
  void SyncAndTickAll() {
    ASSERT_TRUE(SyncGroupList());
    for (GroupChoice& choice : choices_) choice.ticked = true;
  }

  DownloaderSettings Settings(bool detailed) {
    DownloaderSettings settings;
    settings.dataDir = kDataDir;
    settings.databaseKey = ProgramKey();
    settings.logFileName = "\\Log\\test" + std::to_string(++logs_) + ".xml";
    settings.detailedLog = detailed;
    settings.sectionLog = detailed;
    settings.connection.cookies = &cookies_;
    settings.connection.host = server_->Host();
    return settings;
  }

  /// Runs a worker on its thread to its end, serving the main thread here;
  /// the lines of its download log.
  std::vector<std::string> RunWorker(DownloaderSettings settings) {
    TPobieracz worker(std::move(settings), main_, &progress_, &wizardDb_);
    std::vector<std::string> events;
    worker.SetEndHandler([&] { endHandlerRan_ = std::this_thread::get_id() == mainId_; });
    worker.Start();
    main_.RunUntil([&] { return worker.Ended(); });
    logPath_ = Host(worker.LogPath());
    return DownloadLogLines(logPath_);
  }

  /// The text of one value of a query on the wizard's connection.
  std::string Value(const std::string& sql, const db::SqlParams& params = {}) {
    db::TSQLiteTable table(wizardDb_, sql, params);
    if (table.RowCount() == 0) return "<none>";
    return table.FieldAsString(table.ColumnNames().at(0));
  }

  /// The group's complete archive as the server sends it.
  std::string ServerArchive(const std::string& group) {
    MultipartForm form;
    form.Add("a", "1").Add("FILE", "full").Add("DIR", group).Add("c", "c");
    std::string archive;
    DownloaderRequests connection;
    connection.connection.cookies = &cookies_;
    PobierzDoStrumienia(server_->Host(), "/Mody/PRO/get_zip_dane_pro.php", form, archive,
                        connection);
    return archive;
  }

  /// data.db as "kvdata build" makes it from the server's archive.
  std::string ExpectedDataDb(const std::string& group) {
    const std::string archive = ServerArchive(group);
    const fs::path out = machine_.Path() / ("expected-" + std::to_string(++logs_) + ".db");
    logs::WorkerLog silent(nullptr, false, false);
    auto image = std::make_unique<db::ArchiveIndex>();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(archive.data()),
                                         archive.size());
    EXPECT_TRUE(BuildDataFile(out, db::RecordKindOfGroup(group), "expected" + group, bytes, *image,
                              silent));
    return ReadHostFile(out);
  }

 protected:
  platform::Facilities Replacements() {
    platform::Facilities f;
    f.registry = &registry_;
    f.user = &user_;
    f.clock = &clock_;
    return f;
  }

  TempDir machine_;
  fs::path previousRoot_;
  platform::MemoryRegistry registry_;
  platform::RecordingUserInteraction user_;
  platform::FakeClock clock_;
  platform::ScopedFacilities facilities_;
  std::unique_ptr<DataServerProcess> server_;
  platform::QueuedMainThread main_;
  std::thread::id mainId_ = std::this_thread::get_id();
  MemoryDownloadProgress progress_;
  OfferedGroups groups_;  // ListaInwestycji as offered
  GroupChoices choices_;  // the user's ticks on it
  db::TDISQLite3Database wizardDb_;
  CookieStore cookies_;
  /// The install log of the test's run, bound while the fixture lives.
  /// The run's incidents, which its install log names.
  platform::RunIncidents incidents_;
  platform::ScopedRunIncidents boundIncidents_{incidents_};
  logs::InstallLog log_{&incidents_};
  fs::path logPath_;
  bool endHandlerRan_ = false;
  int logs_ = 0;
};

}  // namespace kestrova::net::testing
