// The reg tool, run as a program on a machine root of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/regedit_format.h"

namespace {

namespace fs = std::filesystem;

// Runs the reg program as a child process and checks its exit code, its texts and the hive files
// it leaves. Each test starts on an empty temporary folder as machine root, and the tool fills it
// on first use. One helper quotes the arguments, feeds standard input from a file and collects
// both outputs; a second root serves as another machine for imports. Tests build up state with add
// commands and read it back through query or straight from machine.reg, so the order of the steps
// matters.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Registry paths are full of backslashes, which the shell leaves alone inside single quotes. A
// quote in the text closes the string, is added escaped, and opens it again.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

struct Result {
  // Stays -1 when the program could not be started or was ended by a signal.
  int code = -1;
  std::string out;
  std::string err;
};

class RegToolTest : public ::testing::Test {
 protected:
  // The first folder made becomes the root, so temps_.front() is the same folder as root_
  // throughout a test.
  void SetUp() override { root_ = MakeTemp(); }
  void TearDown() override {
    std::error_code ec;
    for (const auto& dir : temps_) fs::remove_all(dir, ec);
  }
  fs::path MakeTemp() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array, and
    // the name is stored only after the call.
    char pattern[] = "/tmp/kv_regtool_XXXXXX";
    EXPECT_NE(::mkdtemp(pattern), nullptr);
    temps_.emplace_back(pattern);
    return temps_.back();
  }

  // Runs build/bin/reg with ARGS on the machine at ROOT; INPUT is its stdin.
  Result Reg(const std::vector<std::string>& args, const fs::path& root,
             const std::string& input = "") {
    // Both helper files live in the first folder even when the command works on another root, so
    // that root receives nothing but what the tool writes.
    fs::path errFile = temps_.front() / "stderr.txt";
    std::string command = "KESTROVA_ROOT=" + ShellQuote(root.string()) + " " +
                          ShellQuote(std::string(KESTROVA_BIN_DIR) + "/reg");
    for (const auto& a : args) command += " " + ShellQuote(a);
    command += " 2>" + ShellQuote(errFile.string());
    fs::path inFile = temps_.front() / "stdin.txt";
    // The unnamed stream is closed at the end of the statement, so the input is on disk before the
    // tool starts. Without input the file is empty, and a question meets the end of input instead
    // of waiting for a terminal.
    std::ofstream(inFile) << input;
    command += " <" + ShellQuote(inFile.string());
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // Waits for the tool to end, after which its error file can be read whole.
    int status = ::pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFile(errFile);
    return result;
  }
  Result Reg(const std::vector<std::string>& args) { return Reg(args, root_); }

  fs::path root_;
  std::vector<fs::path> temps_;
};

constexpr const char* kDone = "The operation completed successfully.\n";
constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.\n";

TEST_F(RegToolTest, AddThenQueryOnANewMachine) {
  Result add = Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Wersja", "/d", "82", "/f"});
  EXPECT_EQ(add.code, 0) << add.err;
  EXPECT_EQ(add.out, kDone);

  Result query = Reg({"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Wersja"});
  EXPECT_EQ(query.code, 0) << query.err;
  EXPECT_EQ(query.out,
            "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova\n    Wersja    REG_SZ    82\n\n");

  std::string hive = kestrova::platform::RegFileText(ReadFile(root_ / "registry" / "machine.reg"));
  EXPECT_EQ(hive.rfind("Windows Registry Editor Version 5.00\r\n\r\n", 0), 0u) << hive;
  EXPECT_NE(hive.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova]\r\n\"Wersja\"=\"82\"\r\n"),
            std::string::npos);
  // The new root was set up as a fresh machine.
  EXPECT_NE(hive.find("\"Common AppData\"=\"C:\\\\ProgramData\""), std::string::npos);
  EXPECT_TRUE(fs::is_directory(root_ / "drive_c" / "ProgramData" / "Microsoft" / "Windows" /
                               "Start Menu" / "Programs"));
  EXPECT_TRUE(fs::is_directory(root_ / "drive_c" / "Users" / "Public" / "Desktop"));
  Result shell =
      Reg({"query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
           "/v", "AppData"});
  EXPECT_EQ(shell.code, 0);
  EXPECT_NE(shell.out.find("    AppData    REG_SZ    C:\\Users\\"), std::string::npos) << shell.out;
}

TEST_F(RegToolTest, QueryListsValuesThenSubkeysByFullName) {
  // The values are added as Licznik, default, Hex but listed as default, Hex, Licznik, so the
  // output order does not follow the order of adding.
  Reg({"add", "HKCU\\Software\\Norvik\\Kestrova", "/v", "Licznik", "/t", "REG_DWORD", "/d", "42",
       "/f"});
  Reg({"add", "HKCU\\Software\\Norvik\\Kestrova", "/ve", "/d", "domyślna", "/f"});
  Reg({"add", "HKCU\\Software\\Norvik\\Kestrova", "/v", "Hex", "/t", "reg_dword", "/d", "0x10",
       "/f"});
  // An add without /v or /ve creates the key alone.
  Reg({"add", "HKEY_CURRENT_USER\\Software\\Norvik\\Kestrova\\Sub", "/f"});

  Result query = Reg({"query", "hkcu\\Software\\Norvik\\Kestrova"});
  EXPECT_EQ(query.code, 0) << query.err;
  // Numbers are printed in hexadecimal whatever their input form: 42 comes back as 0x2a. The root
  // name is written out in full although the query used hkcu, and the subkey is named but not
  // opened.
  EXPECT_EQ(query.out,
            "\nHKEY_CURRENT_USER\\Software\\Norvik\\Kestrova\n"
            "    (Default)    REG_SZ    domyślna\n"
            "    Hex    REG_DWORD    0x10\n"
            "    Licznik    REG_DWORD    0x2a\n"
            "\nHKEY_CURRENT_USER\\Software\\Norvik\\Kestrova\\Sub\n");
  Result byDefault = Reg({"query", "HKCU\\Software\\Norvik\\Kestrova", "/ve"});
  EXPECT_EQ(
      byDefault.out,
      "\nHKEY_CURRENT_USER\\Software\\Norvik\\Kestrova\n    (Default)    REG_SZ    domyślna\n\n");
}

TEST_F(RegToolTest, ClassesRootIsTheMachineClassesKey) {
  EXPECT_EQ(Reg({"add", "HKCR\\.kvi", "/ve", "/d", "Kestrova_Portfel", "/f"}).code, 0);
  // Reads through the other name of the same key: a value written under HKCR has to appear under
  // HKLM\SOFTWARE\Classes.
  Result query = Reg({"query", "HKLM\\SOFTWARE\\Classes\\.kvi", "/ve"});
  EXPECT_EQ(query.code, 0) << query.err;
  EXPECT_NE(query.out.find("(Default)    REG_SZ    Kestrova_Portfel"), std::string::npos);
  // Key names are matched without regard to case, as .KVI finds .kvi.
  EXPECT_EQ(Reg({"query", "HKEY_CLASSES_ROOT\\.KVI"}).code, 0);
}

TEST_F(RegToolTest, MissingKeysValuesAndBadSyntaxFail) {
  Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Wersja", "/d", "82", "/f"});
  const struct {
    std::vector<std::string> args;
    const char* firstLine;
  } cases[] = {
      {{"query", "HKLM\\SOFTWARE\\Nothing"}, kNotFound},
      {{"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Brak"}, kNotFound},
      {{"delete", "HKLM\\SOFTWARE\\Nothing", "/f"}, kNotFound},
      {{"delete", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Brak", "/f"}, kNotFound},
      {{"export", "HKLM\\SOFTWARE\\Nothing", "/tmp/never-written.reg"}, kNotFound},
      {{}, "ERROR: Invalid syntax.\n"},
      {{"frobnicate"}, "ERROR: Invalid syntax.\n"},
      {{"query"}, "ERROR: Invalid syntax.\n"},
      {{"query", "HKU\\.DEFAULT"}, "ERROR: Invalid syntax.\n"},
      {{"add", "HKLM", "/v", "x", "/f"}, "ERROR: Invalid syntax.\n"},
      {{"add", "HKLM\\SOFTWARE\\A", "/v"}, "ERROR: Invalid syntax.\n"},
      {{"add", "HKLM\\SOFTWARE\\A", "/v", "x", "/t", "REG_BINARY", "/d", "00", "/f"},
       "ERROR: Invalid syntax.\n"},
      {{"add", "HKLM\\SOFTWARE\\A", "/v", "x", "/t", "REG_DWORD", "/d", "abc", "/f"},
       "ERROR: Invalid syntax.\n"},
      {{"add", "HKLM\\SOFTWARE\\A", "/v", "x", "/t", "REG_DWORD", "/d", "4294967296", "/f"},
       "ERROR: Invalid syntax.\n"},
      {{"delete", "HKLM", "/f"}, "ERROR: Invalid syntax.\n"},
  };
  for (const auto& c : cases) {
    Result r = Reg(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.code, 1) << joined;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.firstLine) << joined;
  }
  EXPECT_FALSE(fs::exists("/tmp/never-written.reg"));
  EXPECT_FALSE(fs::exists(root_ / "registry" / "machine.reg") &&
               kestrova::platform::RegFileText(ReadFile(root_ / "registry" / "machine.reg"))
                       .find("SOFTWARE\\A]") != std::string::npos);
}

TEST_F(RegToolTest, DeleteValuesAndKeys) {
  Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "PA", "/d", "proxy", "/f"});
  Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova\\Sub", "/v", "x", "/d", "1", "/f"});

  // Without /f the question is asked; "No" keeps the value.
  Result kept = Reg({"delete", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "PA"}, root_, "No\n");
  EXPECT_EQ(kept.code, 1);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "PA"}).code, 0);
  // The stored name is PA, so this also shows that value names ignore case. The question repeats
  // the name as it was typed.
  Result asked = Reg({"delete", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "pa"}, root_, "Yes\n");
  EXPECT_EQ(asked.code, 0);
  EXPECT_NE(asked.out.find("Delete the registry value pa (Yes/No)?"), std::string::npos);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "PA"}).code, 1);

  // Removes the key with its whole tree, which the next query checks on Sub, two levels down. The
  // parent SOFTWARE stays.
  EXPECT_EQ(Reg({"delete", "HKLM\\SOFTWARE\\Norvik", "/f"}).out, kDone);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova\\Sub"}).code, 1);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE"}).code, 0);
}

TEST_F(RegToolTest, ExportThenImportOnAnotherMachine) {
  Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Katalog", "/d",
       "C:\\Program Files\\Norvik\\Kestrova\\", "/f"});
  Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova\\Sub", "/v", "n", "/t", "REG_DWORD", "/d", "7",
       "/f"});
  fs::path file = temps_.front() / "kestrova.reg";
  Result exported = Reg({"export", "HKLM\\SOFTWARE\\Norvik", file.string()});
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(ReadFile(file).substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(kestrova::platform::RegFileText(ReadFile(file)),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova]\r\n"
            "\"Katalog\"=\"C:\\\\Program Files\\\\Norvik\\\\Kestrova\\\\\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova\\Sub]\r\n"
            "\"n\"=dword:00000007\r\n\r\n");
  // An existing file is replaced only with /y.
  EXPECT_EQ(Reg({"export", "HKLM\\SOFTWARE\\Norvik", file.string()}, root_, "n\n").code, 1);
  EXPECT_EQ(Reg({"export", "HKLM\\SOFTWARE\\Norvik", file.string(), "/y"}).code, 0);

  fs::path other = MakeTemp();
  Result imported = Reg({"import", file.string()}, other);
  EXPECT_EQ(imported.code, 0) << imported.err;
  Result query = Reg({"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova\\Sub", "/v", "n"}, other);
  EXPECT_EQ(query.out,
            "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova\\Sub\n    n    REG_DWORD    0x7\n\n");

  // Imports may delete too.
  fs::path removal = temps_.front() / "removal.reg";
  std::ofstream(removal) << "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova]\n\"Katalog\"=-\n\n"
                            "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova\\Sub]\n";
  EXPECT_EQ(Reg({"import", removal.string()}, other).code, 0);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Katalog"}, other).code, 1);
  EXPECT_EQ(Reg({"query", "HKLM\\SOFTWARE\\Norvik\\Kestrova\\Sub"}, other).code, 1);

  // A file not in the format changes nothing.
  std::ofstream(removal) << "garbage\n";
  Result bad = Reg({"import", removal.string()}, other);
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err.rfind("ERROR: ", 0), 0u);
}

TEST_F(RegToolTest, ProtectedOrBrokenHivesAreReported) {
  Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Wersja", "/d", "81", "/f"});
  fs::path machine = root_ / "registry" / "machine.reg";
  fs::permissions(machine, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Result denied =
      Reg({"add", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Wersja", "/d", "82", "/f"});
  EXPECT_EQ(denied.code, 1);
  EXPECT_EQ(denied.err, "ERROR: Access is denied.\n");
  // The user's keys are kept in another file, so a protected machine.reg does not hinder them.
  EXPECT_EQ(Reg({"add", "HKCU\\Software\\X", "/v", "v", "/d", "1", "/f"}).code, 0);
  // Adds the write bit and keeps the others, so that the test can overwrite the hive next.
  fs::permissions(machine, fs::perms::owner_write, fs::perm_options::add);

  std::ofstream(machine, std::ios::trunc) << "Windows Registry Editor Version 5.00\n[broken\n";
  Result broken = Reg({"query", "HKLM\\SOFTWARE"});
  EXPECT_EQ(broken.code, 1);
  EXPECT_NE(broken.err.find("machine.reg cannot be parsed"), std::string::npos) << broken.err;
  // The tool must leave a hive it cannot parse byte for byte as it was. Setting up a fresh machine
  // over it would lose what the file holds.
  EXPECT_EQ(ReadFile(machine), "Windows Registry Editor Version 5.00\n[broken\n");
}

TEST_F(RegToolTest, KeysBeyondWindowsLimitsEndWithAClearError) {
  Reg({"add", "HKLM\\SOFTWARE\\Norvik", "/v", "v", "/d", "1", "/f"});
  fs::path machine = root_ / "registry" / "machine.reg";
  const std::string before = ReadFile(machine);

  std::string deep = "HKLM\\SOFTWARE";
  // Gives a path of about 80 KB, well past 512 levels. The shell receives the whole command as one
  // argument, which Linux limits to 128 KiB, so the path cannot be made much longer this way.
  for (int i = 0; i < 40000; ++i) deep += "\\k";
  Result tooDeep = Reg({"add", deep, "/v", "v", "/d", "2", "/f"});
  EXPECT_EQ(tooDeep.code, 1);
  EXPECT_NE(tooDeep.err.find("512 levels"), std::string::npos) << tooDeep.err.substr(0, 200);
  // One character more than the 255 allowed, so it tests the exact edge of the limit.
  Result tooLong = Reg({"add", "HKCU\\Software\\" + std::string(256, 'n'), "/f"});
  EXPECT_EQ(tooLong.code, 1);
  EXPECT_NE(tooLong.err.find("255 characters"), std::string::npos) << tooLong.err;

  // An import with such a key changes nothing, also before that key.
  fs::path file = MakeTemp() / "deep.reg";
  // The valid key comes first and would change v from 1 to 3. If the import applied entries as it
  // read them, the comparison with before would show it.
  std::ofstream(file) << "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik]\r\n\"v\"=\"3\"\r\n\r\n["
                      << deep << "]\r\n";
  Result imported = Reg({"import", file.string()});
  EXPECT_EQ(imported.code, 1);
  EXPECT_NE(imported.err.find("line 6"), std::string::npos) << imported.err.substr(0, 200);
  EXPECT_EQ(ReadFile(machine), before);

  // A hive that holds a key of 200,000 levels is refused by every command, none crashes.
  std::string hive = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE";
  for (int i = 0; i < 200000; ++i) hive += "\\k";
  std::ofstream(machine, std::ios::trunc) << hive << "]\r\n";
  // Reading, adding and deleting each have to load the hive first. The delete names HKLM\k, the
  // top of the deep chain, and must be refused before it walks down the tree.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"query", "HKLM\\SOFTWARE"},
        std::vector<std::string>{"add", "HKLM\\SOFTWARE", "/v", "v", "/d", "1", "/f"},
        std::vector<std::string>{"delete", "HKLM\\k", "/f"}}) {
    Result refused = Reg(args);
    EXPECT_EQ(refused.code, 1) << args[0];
    EXPECT_NE(refused.err.find("machine.reg cannot be parsed"), std::string::npos) << args[0];
    EXPECT_NE(refused.err.find("512 levels"), std::string::npos) << args[0];
  }
}

// An exported Polish value (and a value name with "ł") is written in
// UTF-16LE and comes back whole on another machine.
TEST_F(RegToolTest, APolishValueGoesThroughExportAndImportWhole) {
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Norvik\\Kestrova", "/v", "Ścieżka ł", "/d", "zażółć gęślą",
                 "/f"})
                .code,
            0);
  const fs::path file = temps_.front() / "polski.reg";
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\Norvik", file.string()}).code, 0);
  const std::string bytes = ReadFile(file);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(bytes.find(std::string("\x42\x01\"\0=\0\"\0z\0a\0\x7C\x01", 14)), std::string::npos);
  const fs::path other = MakeTemp();
  ASSERT_EQ(Reg({"import", file.string()}, other).code, 0);
  const Result query = Reg({"query", "HKCU\\Software\\Norvik\\Kestrova", "/v", "Ścieżka ł"}, other);
  EXPECT_EQ(query.code, 0) << query.err;
  EXPECT_NE(query.out.find("    Ścieżka ł    REG_SZ    zażółć gęślą\n"), std::string::npos)
      << query.out;
}

// True when PROGRAM is found on PATH.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs COMMAND through the shell; its exit code and standard output.
Result Shell(const std::string& command) {
  Result result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = ::pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Windows' regedit reads a version 5 file by its byte-order mark: the
// exported file of a Polish value, and of a value whose name holds "ł",
// imports exactly into Wine's registry and is found there by that name.
// Runs only where Wine (with its regedit and reg) is installed.
TEST_F(RegToolTest, WinesRegeditImportsAPolishValueExactly) {
  if (!OnPath("wine")) GTEST_SKIP() << "Wine is not installed (wine with its regedit and reg)";
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Norvik\\Kestrova", "/v", "Ścieżka ł", "/d", "zażółć gęślą",
                 "/f"})
                .code,
            0);
  const fs::path file = temps_.front() / "polski.reg";
  ASSERT_EQ(Reg({"export", "HKCU\\Software\\Norvik", file.string()}).code, 0);
  const std::string wine = "WINEPREFIX=" + ShellQuote((MakeTemp() / "prefix").string()) +
                           " WINEDEBUG=-all LC_ALL=C.UTF-8 wine ";
  ASSERT_EQ(Shell(wine + "regedit /S " + ShellQuote(file.string()) + " 2>/dev/null").code, 0);
  // Wine's console prints in the OEM code page, which has no "ł": the value
  // is read back through regedit's own export, UTF-16 as Windows writes it.
  const fs::path exported = temps_.front() / "z-wine.reg";
  ASSERT_EQ(Shell(wine + "regedit /E " + ShellQuote(exported.string()) +
                  " 'HKEY_CURRENT_USER\\Software\\Norvik\\Kestrova' 2>/dev/null")
                .code,
            0);
  std::ifstream in(exported, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string text = kestrova::platform::RegFileText(bytes);
  EXPECT_NE(text.find("\"Ścieżka ł\"=\"zażółć gęślą\""), std::string::npos) << text;
}

}  // namespace
