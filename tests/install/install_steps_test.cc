// The installation steps in the installation driver's order on a fresh
// machine, checked from outside: the folders and the install log, the
// payloads' bytes, the setup copy, the registry through the reg tool, and
// the shortcuts through lnkinfo.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <sstream>

#include "base/file_utils.h"
#include "install/installation_settings.h"
#include "install/registry_entries.h"
#include "install/registry_settings.h"
#include "install/setup_files.h"
#include "install/shell_integration.h"
#include "install_machine.h"
#include "platform/host_file.h"
#include "platform/resources.h"
#include "platform/run_incidents.h"
#include "platform/special_folders.h"
#include "platform/text_encoding.h"
#include "support/file_size_limit.h"

namespace kestrova::install {
namespace {

namespace fs = std::filesystem;
using install_testing::InstallMachineTest;
using install_testing::kDataDir;
using install_testing::kInstallDir;

// Keys are written with the short root names the reg tool takes, since they are passed to it
// unchanged by RegValue.
constexpr const char* kUninstallKey =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova";
constexpr const char* kMachineProduct = "HKLM\\SOFTWARE\\Norvik\\Kestrova";
constexpr const char* kUserProduct = "HKCU\\SOFTWARE\\Norvik\\Kestrova";

// The content of the entry NAME of the ZIP archive ARCHIVE; empty when it
// cannot be read.
std::string ArchiveEntry(const std::string& archive, const char* name) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    if (source) zip_source_free(source);
    return {};
  }
  std::string content;
  zip_stat_t info;
  zip_file_t* entry = zip_fopen(zip, name, 0);
  if (entry && zip_stat(zip, name, 0, &info) == 0) {
    content.resize(info.size);
    if (zip_fread(entry, content.data(), info.size) != static_cast<zip_int64_t>(info.size)) {
      content.clear();
    }
  }
  if (entry) zip_fclose(entry);
  zip_discard(zip);
  return content;
}

// Built from the login name at run time, so the per-user paths follow the account running the
// tests. There is no trailing backslash; callers add their own.
std::string UserAppData() { return "C:\\Users\\" + platform::LoginName() + "\\AppData\\Roaming"; }

class InstallStepsTest : public InstallMachineTest {
 protected:
  // An assertion that fails inside LayOut returns from LayOut only, so the test goes on and may
  // report further failures that follow from the first.
  void Install() { LayOut(); }
  // A missing resource reads as an empty string instead of failing. Tests therefore also check
  // something about the content, such as the licence's first words or the SQLite header.
  std::string Resource(const char* name) {
    auto bytes = platform::FindResource(name);
    return bytes ? std::string(*bytes) : std::string();
  }
};

TEST_F(InstallStepsTest, FreshMachineGetsTheFolderTreeWithItsLogLinesInOrder) {
  Install();
  const std::vector<std::string> created = {
      "Tworzenie katalogu ------> C:\\Program Files\\Norvik\\",
      "Tworzenie katalogu ------> C:\\Program Files\\Norvik\\Kestrova\\",
      "Tworzenie katalogu ------> C:\\ProgramData\\Kestrova\\",
      "Tworzenie katalogu ------> C:\\ProgramData\\Kestrova\\Backup\\",
      "Tworzenie katalogu ------> C:\\ProgramData\\Kestrova\\Settings\\",
      "Tworzenie katalogu ------> C:\\ProgramData\\Kestrova\\Temp\\",
      "Tworzenie katalogu ------> C:\\ProgramData\\Kestrova\\Data\\",
      "Tworzenie katalogu ------> C:\\ProgramData\\Kestrova\\Pobrane\\",
  };
  EXPECT_EQ(log_.Lines(), created);
  for (const char* folder : {"Log", "Backup", "Settings", "Temp", "Data", "Pobrane"}) {
    EXPECT_TRUE(fs::is_directory(Host(std::string(kDataDir) + folder))) << folder;
  }
  EXPECT_EQ(run_.locations.dataDir, kDataDir);
  EXPECT_EQ(run_.locations.downloaded, std::string(kDataDir) + "Pobrane\\");

  // A second run finds every folder (the vendor folder and Log have no line).
  log_.SetLines({});
  run_.locations = UtworzKatalogi(run_.choices.katalogExe, &log_);
  std::vector<std::string> existing;
  for (size_t i = 1; i < created.size(); ++i) {
    existing.push_back("Katalog już istnieje : " + created[i].substr(created[i].find("C:")));
  }
  EXPECT_EQ(log_.Lines(), existing);
}

TEST_F(InstallStepsTest, PayloadsAndTheSetupCopyAreWrittenByteForByte) {
  Install();
  // The agreement: Windows-1250 text with CR LF line ends.
  const std::string licence = Bytes(std::string(kInstallDir) + "Licencja.txt");
  EXPECT_EQ(licence, Resource("LICE"));
  EXPECT_EQ(licence.rfind("UMOWA LICENCYJNA U\xAFYTKOWNIKA", 0), 0u);
  EXPECT_EQ(licence.find("\n"), licence.find("\r\n") + 1);
  for (size_t i = 0; i < licence.size(); ++i) {
    if (licence[i] == '\n') {
      ASSERT_EQ(licence[i - 1], '\r') << i;
    }
  }
  // The sample portfolios, in the data directory and for the user.
  const std::string sample = Resource("PRZY");
  EXPECT_EQ(sample.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(Bytes(std::string(kDataDir) + "Settings\\portfele.db"), sample);
  // The updater service program, unpacked and executable. It is compared
  // with the entry of the archive this program carries, not with a file of
  // the build tree, which a later build of the programs alone may replace.
  const fs::path service = Host(std::string(kInstallDir) + "AktKVSRV.exe");
  const std::string packed = ArchiveEntry(Resource("SRVC"), "AktKVSRV.exe");
  EXPECT_EQ(packed.substr(0, 4),
            "\x7f"
            "ELF");
  EXPECT_EQ(testing_support::ReadHostFile(service), packed);
  EXPECT_NE(fs::status(service).permissions() & fs::perms::owner_exec, fs::perms::none);
  // The setup copy the uninstall entry runs.
  EXPECT_EQ(Bytes(std::string(kDataDir) + "Backup\\Kestrova_Install.exe"),
            testing_support::ReadHostFile(*platform::RunningExecutable()));
  EXPECT_EQ(run_.status.Lines(),
            (std::vector<std::string>{
                "Tworzenie kopii instalatora", "Kopiowanie treści licencji ---> licencja.txt",
                "Kopiowanie Narzedzi Deinstalatora ---> Uninstall.exe",
                "Kopiowanie Narzedzi Autoaktualizatora ---> Aktualizator.exe",
                "Tworzenie wpisów w rejestrze", "Tworzenie skrótu na pulpicie",
                "Tworzenie skrótu na Pulpicie", "Tworzenie skrótu na pasku Internet Explorera",
                "Tworzenie skrótu w Menu Start"}));
}

TEST_F(InstallStepsTest, AgreementTextAndItsHtmlComeFromOneSource) {
  // The stored text is Windows-1250 while the fragment is searched as UTF-8, so the text is
  // converted first. Without that, lines with Polish letters would not be found.
  const std::string text = platform::Cp1250ToUtf8(Resource("LICE"));
  const std::string html = Resource("LICEHTML");
  EXPECT_NE(html.find("<h3>UMOWA LICENCYJNA UŻYTKOWNIKA PROGRAMU KESTROVA PRO</h3>"),
            std::string::npos);
  // Every line of the text is in the fragment, paragraphs joined by spaces.
  size_t start = 0;
  int lines = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end - start);
    // Blank lines only separate paragraphs, and searching for an empty string would succeed
    // anywhere.
    if (!line.empty()) {
      EXPECT_NE(html.find(line), std::string::npos) << line;
      ++lines;
    }
    start = end + 2;
  }
  // Guards against an empty pass: with a missing text the loop above would check nothing and still
  // succeed.
  EXPECT_GT(lines, 20);
}

TEST_F(InstallStepsTest, SampleDatabaseHoldsThePortfolioTablesWithSampleRows) {
  Install();
  const std::string db = Host(std::string(kDataDir) + "Settings\\portfele.db").string();
  // Returns what the sqlite3 shell printed, including its line end, so the expected values end in
  // "\n". Error output is merged in and makes an equality check fail with the message visible.
  auto query = [&](const std::string& sql) {
    return install_testing::RunShell("sqlite3 " + install_testing::Quote(db) + " " +
                                     install_testing::Quote(sql))
        .text;
  };
  EXPECT_EQ(query("SELECT count(*) FROM API_PORTFEL_LST"), "3\n");
  EXPECT_NE(query("SELECT count(*) FROM API_PORTFEL"), "0\n");
  EXPECT_EQ(query("SELECT type FROM pragma_table_info('API_PORTFEL_LST') WHERE name='ProdID'"),
            "NUMERIC\n");
  // notnull is quoted because it is also an SQL keyword. The default is reported as the expression
  // in the table definition, so an empty default shows as two double quotes.
  EXPECT_EQ(query("SELECT type || ' ' || \"notnull\" || ' ' || dflt_value FROM "
                  "pragma_table_info('API_USER') WHERE name='GRUPA'"),
            "varchar(5) 1 \"\"\n");
  for (const char* table : {"ULUBIONE", "API_PROW_LST", "API_PROW", "API_GRP_LST", "API_PANEL",
                            "API_PRZEBIEGI", "API_GRP"}) {
    // Looks the name up in the schema, so it shows that the table exists and says nothing of its
    // rows.
    EXPECT_EQ(query(std::string("SELECT count(*) FROM sqlite_master WHERE name='") + table + "'"),
              "1\n")
        << table;
  }
}

TEST_F(InstallStepsTest, PerUserPortfoliosAreWrittenOnlyWhenMissing) {
  const std::string own = UserAppData() + "\\Kestrova\\Settings\\portfele.db";
  Install();
  EXPECT_FALSE(Exists(own));  // the per-user Settings folder is not created
  fs::create_directories(Host(UserAppData() + "\\Kestrova\\Settings"));
  ZapiszPortfele(run_.locations, &log_);
  EXPECT_EQ(Bytes(own), Resource("PRZY"));
  testing_support::WriteHostFile(Host(own), "moje portfele");
  testing_support::WriteHostFile(Host(std::string(kDataDir) + "Settings\\portfele.db"), "stary");
  ZapiszPortfele(run_.locations, &log_);
  EXPECT_EQ(Bytes(own), "moje portfele");
  EXPECT_EQ(Bytes(std::string(kDataDir) + "Settings\\portfele.db"), Resource("PRZY"));
}

TEST_F(InstallStepsTest, RegistryValuesReadBackThroughTheRegTool) {
  run_.choices.cbProxy = true;
  run_.choices.edtProxy = "127.0.0.1";
  run_.choices.edtPort = "8888";
  Install();
  const std::string site = run_.settings.productSite;
  const struct {
    std::string key, name, value;
  } expected[] = {
      {kUninstallKey, "DisplayName", "Kestrova PRO"},
      {kUninstallKey, "UninstallString",
       "C:\\ProgramData\\Kestrova\\Backup\\Kestrova_Install.exe UNINSTALL"},
      {kUninstallKey, "Publisher", "Norvik"},
      {kUninstallKey, "URLInfoAbout", site},
      {kUninstallKey, "InstallLocation", kInstallDir},
      {kUninstallKey, "DisplayIcon", std::string(kInstallDir) + "Kestro.exe,0"},
      {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "AktKestro",
       "\"" + std::string(kInstallDir) + "Aktualizator.exe\" SLEEP"},
      {kUserProduct, "DirInfo", "Data"},
      {kUserProduct, "DirData", "Files"},
      {kUserProduct, "WER_TESTOWE", "0"},
      {kUserProduct, "DataAktualizacji", "Brak"},
      {kUserProduct, "Katalog", kDataDir},
      {kMachineProduct, "Katalog", kInstallDir},
      {kMachineProduct, "Profile", "1"},
      {kMachineProduct, "Wersja", "82"},
      {kMachineProduct, "PE", "1"},
      {kMachineProduct, "PA", "127.0.0.1"},
      {kMachineProduct, "PP", "8888"},
      {kUserProduct, "JednostkiDo", "2002-01-01"},
      {kMachineProduct, "Przypomnij", "2001-01-01"},
      {kMachineProduct, "Relase", "8_2_1"},
      {kUserProduct, "Wysylka", "0"},
      {kUserProduct, "Kestro", "40"},
      {kUserProduct, "HELP", "40"},
      {"HKCR\\.kvi", "", "Kestrova_Portfel"},
      {"HKCR\\Kestrova_Portfel", "", "Kestrova Portfel"},
      {"HKCR\\Kestrova_Portfel\\DefaultIcon", "", std::string(kInstallDir) + "Kestro.exe,0"},
      {"HKCR\\Kestrova_Portfel\\shell\\open\\command", "",
       "\"" + std::string(kInstallDir) + "Kestro.exe\" \"%1\""},
      {"HKCR\\Kestrova_Portfel\\shell\\play\\command", "",
       "\"" + std::string(kInstallDir) + "Kestro.exe\" \"%1\""},
      {"HKCR\\.kvs", "", "Kestrova_Strategia"},
      {"HKCR\\Kestrova_Strategia", "", "Kestrova Strategia"},
      {"HKCR\\Kestrova_Strategia\\DefaultIcon", "", std::string(kInstallDir) + "Kestro.exe,0"},
      {"HKCR\\Kestrova_Strategia\\shell\\open\\command", "",
       "\"" + std::string(kInstallDir) + "Kestro.exe\" \"%1\""},
      {"HKCR\\Kestrova_Strategia\\shell\\play\\command", "",
       "\"" + std::string(kInstallDir) + "Kestro.exe\" \"%1\""},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(RegValue(e.key, e.name), e.value) << e.key << " " << e.name;
  }
  EXPECT_TRUE(RegKeyExists("HKCR\\Kestrova_Portfel\\shell"));

  // Without the proxy the address and port of the earlier run stay.
  run_.choices.cbProxy = false;
  TworzWpisy(run_, &log_);
  EXPECT_EQ(RegValue(kMachineProduct, "PE"), "0");
  EXPECT_EQ(RegValue(kMachineProduct, "PA"), "127.0.0.1");
  EXPECT_EQ(RegValue(kMachineProduct, "PP"), "8888");
}

// Where shortcuts go for the tick-box cases; "-" where none may be.
TEST_F(InstallStepsTest, ShortcutsForTheTickBoxCasesReadBackThroughLnkinfo) {
  if (install_testing::RunShell("command -v lnkinfo").status != 0)
    GTEST_SKIP() << "lnkinfo missing";
  const std::string desktop = "C:\\Users\\Public\\Desktop\\Kestrova.lnk";
  const std::string commonQuick =
      "C:\\ProgramData\\Microsoft\\Internet Explorer\\Quick Launch\\Kestrova.lnk";
  const std::string userQuick =
      UserAppData() + "\\Microsoft\\Internet Explorer\\Quick Launch\\Kestrova.lnk";
  const std::string startMenu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Kestrova.lnk";
  const std::string group = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Kestrova\\";
  const std::string kestro = std::string(kInstallDir) + "Kestro.exe";
  const std::pair<std::string, std::string> main{kestro, kInstallDir};

  struct Case {
    const char* name;
    bool onDesktop, start, fast;
  };
  for (const Case& c : {Case{"all", true, true, true}, Case{"none", false, false, false},
                        Case{"start only", false, true, false}}) {
    SCOPED_TRACE(c.name);
    UsunSkroty();
    // Shortcuts of earlier products go in every case.
    testing_support::WriteHostFile(Host("C:\\Users\\Public\\Desktop\\Orlavinum.lnk"), "x");
    testing_support::WriteHostFile(Host("C:\\Users\\Public\\Desktop\\Kestro.lnk"), "x");
    run_.choices.cbpulpit = c.onDesktop;
    run_.choices.cbstart = c.start;
    run_.choices.cbfast = c.fast;
    Install();
    EXPECT_FALSE(Exists("C:\\Users\\Public\\Desktop\\Orlavinum.lnk"));
    EXPECT_FALSE(Exists("C:\\Users\\Public\\Desktop\\Kestro.lnk"));

    auto expect = [&](const std::string& file, bool present,
                      const std::pair<std::string, std::string>& target) {
      if (present) {
        EXPECT_EQ(Link(file), target) << file;
      } else {
        EXPECT_FALSE(Exists(file)) << file;
      }
    };
    expect(desktop, c.onDesktop, main);
    expect(commonQuick, c.fast, main);
    expect(userQuick, c.fast, main);
    expect(startMenu, c.start, main);
    EXPECT_EQ(fs::is_directory(Host(group)), c.start);
    expect(group + "Kestrova.lnk", c.start, main);
    expect(group + "Aktualizator Danych.lnk", c.start,
           {std::string(kInstallDir) + "Aktualizator.exe", kInstallDir});
    expect(group + "Licencja.lnk", c.start,
           {std::string(kInstallDir) + "Licencja.txt", kInstallDir});
  }
}

TEST_F(InstallStepsTest, RepairModeKeepsTheSetupCopyAndTheInstalledProgram) {
  run_.locations = UtworzKatalogi(run_.choices.katalogExe, &log_);
  const std::string copy = std::string(kDataDir) + "Backup\\Kestrova_Install.exe";
  testing_support::WriteHostFile(Host(copy), "stara kopia");
  for (const char* name : {"Kestro.exe", "Aktualizator.exe", "AktKVSRV.exe", "ssleay32.dll",
                           "libeay32.dll", "Uninstall.exe", "Licencja.txt", "Inny.dat"}) {
    testing_support::WriteHostFile(Host(std::string(kInstallDir) + name), name);
  }
  run_.state.RepairMode = true;
  EXPECT_TRUE(UsunStarePliki(run_));
  EXPECT_EQ(Bytes(copy), "stara kopia");
  EXPECT_EQ(Bytes(std::string(kInstallDir) + "Kestro.exe"), "Kestro.exe");
  EXPECT_EQ(Bytes(std::string(kInstallDir) + "Inny.dat"), "Inny.dat");
  for (const char* name : {"Aktualizator.exe", "AktKVSRV.exe", "ssleay32.dll", "libeay32.dll",
                           "Uninstall.exe", "Licencja.txt"}) {
    EXPECT_FALSE(Exists(std::string(kInstallDir) + name)) << name;
  }
  EXPECT_EQ(run_.status.Lines(),
            (std::vector<std::string>{"Usuwanie starej wesji aktualizatora",
                                      "Usuwanie starej wesji aktualizatora",
                                      "Usuwanie starej bibloteki", "Usuwanie starej bibloteki",
                                      "Usuwanie starej bibloteki", "Usuwanie starej bibloteki"}));

  // Outside repair mode both go: the copy is refreshed, Kestro.exe deleted.
  run_.state.RepairMode = false;
  testing_support::WriteHostFile(Host(std::string(kInstallDir) + "Kestro.exe"), "x");
  EXPECT_TRUE(UsunStarePliki(run_));
  EXPECT_NE(Bytes(copy), "stara kopia");
  EXPECT_FALSE(Exists(std::string(kInstallDir) + "Kestro.exe"));
}

// The setup copy is what the uninstall entry runs: a copy cut short by a
// full disk is never left as if it were whole. The step fails, and no copy
// (whole or partial) stays under the copy's name.
TEST_F(InstallStepsTest, ASetupCopyCutShortByAFullDiskIsNotKept) {
  run_.locations = UtworzKatalogi(run_.choices.katalogExe, &log_);
  const std::string copy = std::string(kDataDir) + "Backup\\Kestrova_Install.exe";
  testing_support::WriteHostFile(Host(copy), "stara kopia");
  run_.state.RepairMode = false;
  ASSERT_GT(fs::file_size(*platform::RunningExecutable()), 64u * 1024);
  {
    testing_support::FileSizeLimit full(64 * 1024);
    EXPECT_THROW(UsunStarePliki(run_), base::InOutError);
  }
  EXPECT_FALSE(Exists(copy));
  for (const auto& entry : fs::directory_iterator(Host(std::string(kDataDir) + "Backup"))) {
    ADD_FAILURE() << "left in Backup: " << entry.path().filename();
  }
}

TEST_F(InstallStepsTest, MissingProgramFilesValueBuildsOnCProgramFiles) {
  registry_.WriteValue(platform::RootKey::LocalMachine,
                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                       platform::RegistryValue::String(""));
  EXPECT_EQ(KatalogProgramow(), "C:\\Program Files");
  registry_.DeleteValue(platform::RootKey::LocalMachine,
                        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  EXPECT_EQ(KatalogProgramow(), "C:\\Program Files");
  run_.locations = UtworzKatalogi(run_.choices.katalogExe, &log_);
  EXPECT_EQ(run_.locations.vendorDir, "C:\\Program Files\\Norvik\\");
  EXPECT_TRUE(fs::is_directory(Host("C:\\Program Files\\Norvik")));

  registry_.WriteValue(platform::RootKey::LocalMachine,
                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                       platform::RegistryValue::String("D:\\Programy"));
  EXPECT_EQ(KatalogProgramow(), "D:\\Programy");
}

TEST_F(InstallStepsTest, InstallationDirectoryBelowAMissingParentIsPassedOver) {
  run_.choices.katalogExe = "C:\\Brak\\Nizej\\Kestrova\\";
  run_.locations = UtworzKatalogi(run_.choices.katalogExe, &log_);
  EXPECT_EQ(log_.Lines().at(1), "Nie utworzyłem ! - C:\\Brak\\Nizej\\Kestrova\\");
  EXPECT_FALSE(Exists("C:\\Brak"));
  // The installation goes on: the data tree is there and the later steps run.
  EXPECT_TRUE(fs::is_directory(Host(std::string(kDataDir) + "Pobrane")));
  EXPECT_TRUE(UsunStarePliki(run_));
  ZapiszPortfele(run_.locations, &log_);
  ZapiszPlikiZasobow(run_.choices.katalogExe, run_.status, &log_);
  TworzWpisy(run_, &log_);
  EXPECT_EQ(RegValue(kMachineProduct, "Katalog"), "C:\\Brak\\Nizej\\Kestrova\\");
  // The licence and the installation's settings could not be written:
  // both logged, the licence said once.
  const std::vector<std::string>& lines = log_.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Nie zapisałem ! - C:\\Brak\\Nizej\\Kestrova\\Licencja.txt");
  EXPECT_EQ(
      lines.back().rfind(
          "Błąd zapisu ustawień instalacji : C:\\Brak\\Nizej\\Kestrova\\instalator.conf : ", 0),
      0u)
      << lines.back();
  ASSERT_EQ(user_.shown.size(), 1u);
  // The box names the folder and the cause, not a program left running.
  EXPECT_EQ(user_.shown[0].what, "error");
  EXPECT_NE(user_.shown[0].text.find("C:\\Brak\\Nizej\\Kestrova\\ (No such file or directory)"),
            std::string::npos)
      << user_.shown[0].text;
  EXPECT_EQ(user_.shown[0].text.find("Zamknij program"), std::string::npos);
}

TEST_F(InstallStepsTest, VendorDirectoryThatCannotBeCreatedEndsTheSteps) {
  // A file where the vendor folder should be.
  testing_support::WriteHostFile(Host("C:\\Program Files\\Norvik"), "plik");
  EXPECT_THROW(UtworzKatalogi(run_.choices.katalogExe, &log_), InstallStepError);
  EXPECT_TRUE(log_.Lines().empty());
}

}  // namespace
}  // namespace kestrova::install
