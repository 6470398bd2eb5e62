/*
 * Checks how Windows paths translate to host paths below a machine root, and how the current root
 * is switched. The mapping is worked out even where nothing exists on disk, but names that do
 * exist lend their own spelling to the result.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kestrova::platform {
namespace {
namespace fs = std::filesystem;

TEST(MachineTest, WindowsPathsMapOntoDrivesBelowTheRoot) {
  Machine machine("/tmp/kv-root");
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
  // Dot parts are resolved on the way: in C:\a\.\b\..\c the dot is dropped and b is taken back,
  // which leaves a/c.
  for (const auto& c : cases) EXPECT_EQ(machine.HostPath(c.windows), fs::path(c.host)) << c.windows;
  EXPECT_EQ(machine.WindowsPath("/tmp/kv-root/drive_c/Program Files/x.txt"),
            "C:\\Program Files\\x.txt");
}

TEST(MachineTest, AMachineHandedOutKeepsItsRootWhenTheCurrentOneSwitches) {
  ScopedMachineRoot first("/tmp/kv-machine-first");
  // The object keeps its own root, so work begun on one machine is not moved to another by a later
  // switch.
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
  // The folder name is fixed, so anything left by an earlier run is cleared first.
  fs::remove_all(root);
  fs::create_directories(root / "drive_c" / "Program Files" / "Norvik");
  std::ofstream(root / "drive_c" / "Program Files" / "Norvik" / "Kestro.exe") << "x";
  Machine machine(root);
  // Each part is matched against the disk separately, so existing parents are respelled even when
  // the last name is new.
  EXPECT_EQ(machine.HostPath("C:\\PROGRAM FILES\\norvik\\KESTRO.EXE"),
            root / "drive_c" / "Program Files" / "Norvik" / "Kestro.exe");
  // A new name keeps the case it was given.
  EXPECT_EQ(machine.HostPath("c:\\program files\\Nowy\\Plik.TXT"),
            root / "drive_c" / "Program Files" / "Nowy" / "Plik.TXT");
  fs::remove_all(root);
}

}  // namespace
}  // namespace kestrova::platform
