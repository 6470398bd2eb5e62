/*
 * Checks how Windows paths become host paths below a machine root, covering drives, dot segments,
 * letter case and the names Windows refuses. Mapping that works on text alone uses roots the tests
 * do not create, while the case and refusal tests build a real tree in the temporary directory.
 * They remove that tree before and after, so leftovers of an interrupted run do not matter. One
 * test also checks that a Machine keeps its root when the current machine changes.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "platform/windows_names.h"

namespace kestrova::platform {
namespace {
namespace fs = std::filesystem;

TEST(MachineTest, WindowsPathsMapOntoDrivesBelowTheRoot) {
  Machine machine("/tmp/kv-root");
  // In C:\a\.\b\..\c the single dot drops out and the double dot takes b away, leaving a/c. Double
  // dots beyond the top of the drive are dropped, and so is a trailing backslash.
  struct Case {
    const char* windows;
    const char* host;
  } cases[] = {
      {"C:\\Program Files\\Norvik\\Kestrova\\",
       "/tmp/kv-root/drive_c/Program Files/Norvik/Kestrova"},
      {"c:/Program Files/x.txt", "/tmp/kv-root/drive_c/Program Files/x.txt"},
      {"D:\\data", "/tmp/kv-root/drive_d/data"},
      {"\\Kestrova\\", "/tmp/kv-root/drive_c/Kestrova"},  // no drive: the current drive C:
      {"C:\\a\\.\\b\\..\\c", "/tmp/kv-root/drive_c/a/c"},
      {"C:\\..\\..\\etc", "/tmp/kv-root/drive_c/etc"},  // never above the drive
  };
  for (const auto& c : cases) EXPECT_EQ(machine.HostPath(c.windows), fs::path(c.host)) << c.windows;
  EXPECT_EQ(machine.WindowsPath("/tmp/kv-root/drive_c/Program Files/x.txt"),
            "C:\\Program Files\\x.txt");
}

TEST(MachineTest, AMachineHandedOutKeepsItsRootWhenTheCurrentOneSwitches) {
  ScopedMachineRoot first("/tmp/kv-machine-first");
  // Taken while the first root is current, and it must go on answering for that root inside the
  // inner scope.
  const Machine handedOut = Machine::Current();
  {
    ScopedMachineRoot second("/tmp/kv-machine-second");
    EXPECT_EQ(Machine::Current().Root(), "/tmp/kv-machine-second");
    EXPECT_EQ(handedOut.Root(), "/tmp/kv-machine-first");
  }
  EXPECT_EQ(Machine::Current().Root(), "/tmp/kv-machine-first");
  EXPECT_EQ(handedOut.HostPath("C:\\x"), "/tmp/kv-machine-first/drive_c/x");
}

TEST(MachineTest, ExistingNamesAreFoundWhateverTheirCase) {
  fs::path root = fs::temp_directory_path() / "kv-machine-case";
  fs::remove_all(root);
  fs::create_directories(root / "drive_c" / "Program Files" / "Norvik");
  std::ofstream(root / "drive_c" / "Program Files" / "Norvik" / "Kestro.exe") << "x";
  Machine machine(root);
  // Host names can differ by case alone, so the spelling found on disk has to replace the one
  // asked for.
  EXPECT_EQ(machine.HostPath("C:\\PROGRAM FILES\\norvik\\KESTRO.EXE"),
            root / "drive_c" / "Program Files" / "Norvik" / "Kestro.exe");
  // A new name keeps the case it was given.
  EXPECT_EQ(machine.HostPath("c:\\program files\\Nowy\\Plik.TXT"),
            root / "drive_c" / "Program Files" / "Nowy" / "Plik.TXT");
  fs::remove_all(root);
}

// Names Windows refuses for a file or folder are refused on the machine:
// nothing of the name can be made, opened or found, and no folder of it
// appears. The names Windows takes (a device name inside a longer one, a
// dot or a space inside) are ordinary.
TEST(MachineTest, NamesWindowsRefusesNameNoFile) {
  const fs::path root = fs::temp_directory_path() / "kv-machine-refused";
  fs::remove_all(root);
  fs::create_directories(root / "drive_c" / "Data");
  Machine machine(root);
  // The list covers device names in either case, also before an extension, then names ending in a
  // dot or space, and names with forbidden or control characters.
  for (const char* name :
       {"CON",      "con",     "NUL",         "PRN",         "AUX",    "COM1",     "com9", "LPT9",
        "LPT1.log", "AUX.txt", "nul .tar.gz", "COM\xC2\xB9", "Akcje.", "Akcje ",   "...",  "Co?",
        "a*b",      "a<b",     "a>b",         "a|b",         "a\"b",   "tab\tname"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(WindowsRefusesName(name));
    // HostPath does not throw for a refused name; the path it returns makes the later create and
    // open calls fail.
    const fs::path folder = machine.HostPath(std::string("C:\\Data\\") + name);
    std::error_code ec;
    EXPECT_FALSE(fs::create_directories(folder, ec));
    EXPECT_TRUE(ec);
    EXPECT_FALSE(
        std::ofstream(machine.HostPath(std::string("C:\\Data\\") + name + "\\data.db")).is_open());
    EXPECT_FALSE(std::ofstream(folder).is_open());
    EXPECT_FALSE(fs::exists(folder, ec));
  }
  // Catches a refused name that was quietly turned into a nearby one, such as "Akcje." made as
  // Akcje.
  EXPECT_TRUE(fs::is_empty(root / "drive_c" / "Data"));
  // COM10 has two digits and LPT has none, so neither is a device name, and CONSOLE only begins
  // like one.
  for (const char* name : {"Akcje", "CONSOLE", "NULL.txt", "COM10", "LPT", "a.b c", ".kestrova",
                           "Złoto i Surowce", "50%"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WindowsRefusesName(name));
    const fs::path folder = machine.HostPath(std::string("C:\\Data\\") + name);
    EXPECT_EQ(folder, root / "drive_c" / "Data" / name);
    EXPECT_TRUE(fs::create_directories(folder));
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace kestrova::platform
