// kvdata sync, update and files run as support staff run them, on a machine
// of their own against the real demo data server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dataserver_process.h"

namespace kestrova::net {
namespace {

namespace fs = std::filesystem;
using testing::DataServerProcess;
using testing::ReadHostFile;
using testing::TempDir;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class KvdataDownloadTest : public ::testing::Test {
 protected:
  Outcome Run(const DataServerProcess& server, const std::string& arguments) {
    const fs::path out = dir_.Path() / "out.txt";
    const fs::path err = dir_.Path() / "err.txt";
    const std::string line = "KESTROVA_ROOT='" + Machine().string() + "' KESTROVA_DATA_SERVER=" +
                             server.Host() + " '" + KESTROVA_BIN_DIR + "/kvdata' " + arguments +
                             " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(out), ReadHostFile(err)};
  }
  fs::path Machine() const { return dir_.Path() / "machine"; }
  fs::path DataDb(const std::string& group) const {
    return Machine() / "drive_c/ProgramData/Kestrova/Data" / group / "data.db";
  }
  static int Requests(const DataServerProcess& server, const std::string& file) {
    int n = 0;
    for (const auto& r : server.Log()) n += r.Get("path") == "/Mody/PRO/" + file;
    return n;
  }

  TempDir dir_;
};

TEST_F(KvdataDownloadTest, SyncPrintsTheGroupsAndFailsWithoutAList) {
  DataServerProcess server({"--groups", "3"});
  Outcome sync = Run(server, "sync");
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  std::istringstream lines(sync.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.substr(line.size() - 2), "\t1") << line;
  }
  EXPECT_EQ(count, 3);
  EXPECT_NE(sync.out.find("Akcje\t"), std::string::npos);
  EXPECT_TRUE(fs::exists(Machine() / "drive_c/ProgramData/Kestrova/Settings/settings.db"));

  DataServerProcess failing({"--fault", "LstInwUTF.php=digest*4"});
  EXPECT_EQ(Run(failing, "sync").exitCode, 1);
}

TEST_F(KvdataDownloadTest, UpdateDownloadsTheNamedGroupsAndRefusesUnknownOnes) {
  DataServerProcess server({"--groups", "3"});
  ASSERT_EQ(Run(server, "sync").exitCode, 0);
  Outcome unknown = Run(server, "update Akcje Nieznana");
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("Nieznana"), std::string::npos);
  EXPECT_EQ(Requests(server, "get_zip_dane_pro.php"), 0);

  Outcome update = Run(server, "update Akcje Indexy_GPW");
  EXPECT_EQ(update.exitCode, 0) << update.err;
  EXPECT_EQ(update.out.rfind("Pobrałem Wszystkie\nPobrałem Wszystkie\nlog: ", 0), 0u)
      << update.out;
  EXPECT_TRUE(fs::exists(DataDb("Akcje")));
  EXPECT_TRUE(fs::exists(DataDb("Indexy_GPW")));
  EXPECT_FALSE(fs::exists(DataDb("Fundusze_Inwestycyjne")));

  Outcome all = Run(server, "update --detailed");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("pobrałem Full\n"), std::string::npos);
  EXPECT_NE(all.out.find("Pobrałem Wszystkie\n"), std::string::npos);
  const std::string logPath = all.out.substr(all.out.find("log: ") + 5);
  EXPECT_NE(ReadHostFile(logPath.substr(0, logPath.size() - 1)).find("<P>Thread"),
            std::string::npos);
}

TEST_F(KvdataDownloadTest, UpdateFailsWhenAGroupFails) {
  DataServerProcess server({"--groups", "2", "--fault", "get_zip_dane_pro.php=status:500"});
  ASSERT_EQ(Run(server, "sync").exitCode, 0);
  Outcome update = Run(server, "update");
  EXPECT_EQ(update.exitCode, 1);
  EXPECT_NE(update.out.find("Nie pobrałem wszystkich danych\n"), std::string::npos) << update.out;
}

TEST_F(KvdataDownloadTest, FilesBringsTheProgramFiles) {
  const fs::path components = dir_.Path() / "components";
  fs::create_directories(components);
  std::ofstream(components / "Licencja.txt") << "Umowa";
  std::ofstream(components / "dane.cfg") << "konfiguracja";
  DataServerProcess server({"--components", components.string()});
  Outcome files = Run(server, "files 'C:\\Program Files\\Norvik\\Kestrova'");
  EXPECT_EQ(files.exitCode, 0) << files.err;
  EXPECT_NE(files.out.find("Licencja.txt\tdownloaded\t"), std::string::npos) << files.out;
  EXPECT_EQ(ReadHostFile(Machine() / "drive_c/Program Files/Norvik/Kestrova/Licencja.txt"), "Umowa");
  EXPECT_EQ(ReadHostFile(Machine() / "drive_c/ProgramData/Kestrova/dane.cfg"), "konfiguracja");
  EXPECT_EQ(Run(server, "files /elsewhere").exitCode, 1);
}

}  // namespace
}  // namespace kestrova::net
