// The hive files: their text, sharing between programs, atomic replacement,
// a hive that cannot be parsed or written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/emulated/hive_registry.h"
#include "platform/regedit_format.h"
#include "platform/run_incidents.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

using testing_support::ReadHostFile;
using testing_support::WriteHostFile;

// Runs HiveRegistry against real files in a private temporary folder and compares what it reports
// with the bytes on disk. The files are the state shared between registry objects: tests open a
// second HiveRegistry, edit a hive by hand or fork another process on the same folder.
// LocalMachine and ClassesRoot both live in machine.reg, CurrentUser in user.reg, so a fault in
// one hive can be checked against the other. Setup names the registry folder without making it; a
// test that plants a file first creates it, elsewhere the first write does.
class HiveRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array;
    // after the call it holds the real path.
    char pattern[] = "/tmp/kv_hive_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ / "registry";
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken the write bit off the folder, and remove_all could not unlink its
    // entries without it. The error code keeps a missing folder from throwing here.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_);
  }
  fs::path machineFile() const { return dir_ / "machine.reg"; }
  fs::path userFile() const { return dir_ / "user.reg"; }

  fs::path root_;
  fs::path dir_;
};

// A machine whose hive was written in UTF-8 keeps working: its values are
// read, and the next change writes the hive in UTF-16LE with all of them.
TEST_F(HiveRegistryTest, AHiveInUtf8IsReadAndTheNextChangeWritesItInUtf16) {
  fs::create_directories(dir_);
  WriteHostFile(machineFile(),
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova]\r\n"
                "\"Katalog\"=\"C:\\\\Program Files\\\\Norvik\\\\Kestrova\\\\\"\r\n"
                "\"Właściciel\"=\"Gęśla Spółka\"\r\n\r\n");
  HiveRegistry registry(dir_);
  EXPECT_EQ(ReadString(registry, RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Właściciel"),
            "Gęśla Spółka");
  // The hive is written out whole, so Katalog and Właściciel survive this change only if they were
  // parsed from the UTF-8 text first.
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja",
                      RegistryValue::String("82"));
  const std::string file = ReadHostFile(machineFile());
  EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");
  // SOFTWARE and SOFTWARE\Norvik had no section in the planted file; as parents they now get empty
  // ones. Values come out in name order, so Wersja lands between Katalog and Właściciel.
  EXPECT_EQ(RegFileText(file),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova]\r\n"
            "\"Katalog\"=\"C:\\\\Program Files\\\\Norvik\\\\Kestrova\\\\\"\r\n"
            "\"Wersja\"=\"82\"\r\n"
            "\"Właściciel\"=\"Gęśla Spółka\"\r\n\r\n");
  // A second object starts without anything loaded, so this reads the new UTF-16 file. The name is
  // asked for with a small first letter: value names match whatever their case.
  HiveRegistry another(dir_);
  EXPECT_EQ(ReadString(another, RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "właściciel"),
            "Gęśla Spółka");
}

TEST_F(HiveRegistryTest, HivesAreRegeditTextInTheirOwnFiles) {
  HiveRegistry registry(dir_);
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja",
                      RegistryValue::String("82"));
  // An empty value name means the key's default value, written as @= in the text. The ClassesRoot
  // key ends up in machine.reg under SOFTWARE\Classes.
  registry.WriteValue(RootKey::ClassesRoot, ".kvi", "", RegistryValue::String("Kestrova_Portfel"));
  registry.WriteValue(RootKey::CurrentUser,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                      "ProxyEnable", RegistryValue::Dword(1));

  // Each file is UTF-16LE after its byte-order mark, as regedit writes it.
  const std::string machine = ReadHostFile(machineFile());
  // The length is given because the literal holds a zero byte that would otherwise end the string:
  // W in UTF-16LE is 57 00. The \xFE escape stops before W, which is no hex digit.
  EXPECT_EQ(machine.substr(0, 4), std::string("\xFF\xFEW\0", 4));
  EXPECT_EQ(RegFileText(machine),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.kvi]\r\n"
            "@=\"Kestrova_Portfel\"\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvik\\Kestrova]\r\n"
            "\"Wersja\"=\"82\"\r\n\r\n");
  std::string user = RegFileText(ReadHostFile(userFile()));
  EXPECT_NE(user.find("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                      "Internet Settings]\r\n\"ProxyEnable\"=dword:00000001\r\n"),
            std::string::npos)
      << user;
}

TEST_F(HiveRegistryTest, ChangesLeaveNoTemporaryFileBehind) {
  HiveRegistry registry(dir_);
  // Each write replaces the hive anew, so a temporary file missed by the cleanup would show up
  // among the names below.
  for (int i = 0; i < 20; ++i) {
    registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v" + std::to_string(i),
                        RegistryValue::Dword(static_cast<uint32_t>(i)));
  }
  registry.DeleteKeyTree(RootKey::CurrentUser, "Software\\A");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  // directory_iterator promises no order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // The hive file remains although its key tree is gone, and the lock file stays beside it between
  // changes. Nothing touched the machine hive, so it has no file.
  EXPECT_EQ(names, (std::vector<std::string>{"user.reg", "user.reg.lock"}));
}

TEST_F(HiveRegistryTest, SeesWhatAnotherProgramWrote) {
  // Both objects exist before there is any file, so whatever one sees of the other's work must
  // come from reading the disk again.
  HiveRegistry setup(dir_);
  HiveRegistry tool(dir_);
  setup.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja",
                   RegistryValue::String("81"));
  EXPECT_EQ(ReadString(tool, RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja"), "81");
  tool.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja",
                  RegistryValue::String("82"));
  tool.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "PE",
                  RegistryValue::String("0"));
  EXPECT_EQ(ReadString(setup, RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja"), "82");
  // A change by the first keeps what the second wrote.
  setup.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "PA",
                   RegistryValue::String("proxy"));
  // PE came from tool and PA from setup. Had setup written from the copy it held before tool's
  // changes, PE would be gone and Wersja back at 81.
  EXPECT_EQ(tool.ValueNames(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova"),
            (std::vector<std::string>{"PA", "PE", "Wersja"}));
  // A hand-edited file is read again too.
  WriteHostFile(userFile(),
                "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n"
                "\"Encrypt\"=\"1\"\r\n");
  EXPECT_EQ(ReadString(setup, RootKey::CurrentUser, "Software\\X", "Encrypt"), "1");
  fs::remove(userFile());
  // A hive file that has been removed counts as an empty hive; the content loaded from it earlier
  // must not linger.
  EXPECT_FALSE(setup.KeyExists(RootKey::CurrentUser, "Software\\X"));
}

TEST_F(HiveRegistryTest, UnparseableHiveRaisesAndIsNeverReplaced) {
  fs::create_directories(dir_);
  const std::string broken =
      "Windows Registry Editor Version "
      "5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\"x\"=hex(7):00\r\n";
  WriteHostFile(machineFile(), broken);
  // Constructing the registry on a broken hive must not throw, as this stands outside the try
  // block; the error comes with the first access.
  HiveRegistry registry(dir_);

  try {
    registry.KeyExists(RootKey::LocalMachine, "SOFTWARE");
    ADD_FAILURE() << "no error";
  } catch (const RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("machine.reg"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
  }
  EXPECT_THROW(
      registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\A", "v", RegistryValue::String("1")),
      RegistryError);
  // ClassesRoot is kept in machine.reg too, so a change there meets the same parse error.
  EXPECT_THROW(registry.DeleteKeyTree(RootKey::ClassesRoot, ".kvi"), RegistryError);
  EXPECT_EQ(ReadHostFile(machineFile()), broken);
  // The other hive is unaffected.
  registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v", RegistryValue::String("1"));
  EXPECT_EQ(ReadString(registry, RootKey::CurrentUser, "Software\\A", "v"), "1");

  // Once mended, the hive is used again.
  WriteHostFile(machineFile(), "Windows Registry Editor Version 5.00\r\n");
  // A header alone is a valid, empty hive. The same object is used as before, so a failed parse
  // must not be remembered once the file changes.
  EXPECT_FALSE(registry.KeyExists(RootKey::LocalMachine, "SOFTWARE"));
}

TEST_F(HiveRegistryTest, ReadOnlyHiveRefusesChanges) {
  HiveRegistry registry(dir_);
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja",
                      RegistryValue::String("81"));
  const std::string before = ReadHostFile(machineFile());
  // The folder stays writable here. A rename needs write permission on the folder, not on the file
  // it replaces, so replacement alone would get past this mode; the refusal has to come from
  // looking at the file itself.
  fs::permissions(machineFile(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  EXPECT_FALSE(registry.CanWrite(RootKey::LocalMachine));
  EXPECT_FALSE(registry.CanWrite(RootKey::ClassesRoot));
  // user.reg does not exist yet at this point: a hive without a file counts as writable when the
  // folder can take one.
  EXPECT_TRUE(registry.CanWrite(RootKey::CurrentUser));
  EXPECT_THROW(registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja",
                                   RegistryValue::String("82")),
               RegistryError);
  EXPECT_THROW(registry.CreateKey(RootKey::ClassesRoot, ".kvs"), RegistryError);
  EXPECT_EQ(ReadHostFile(machineFile()), before);
  EXPECT_EQ(ReadString(registry, RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova", "Wersja"),
            "81");
  registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v", RegistryValue::String("1"));

  // A registry folder that cannot be written protects both hives.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // user.reg itself is still writable, but no new file can be made beside it. The execute bit is
  // kept on the folder because without it the files inside could not be reached at all.
  EXPECT_FALSE(registry.CanWrite(RootKey::CurrentUser));
  EXPECT_THROW(
      registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v", RegistryValue::String("2")),
      RegistryError);
}

TEST_F(HiveRegistryTest, ValueNamesWithLineBreaksAreRefusedWithoutHarm) {
  HiveRegistry registry(dir_);
  registry.WriteValue(RootKey::CurrentUser, "Software\\A", "good", RegistryValue::String("1"));
  // Regedit text is read line by line, so a raw line break inside a name would split its entry and
  // leave a hive that does not parse. The bad value must be absent from memory as well as from the
  // file.
  EXPECT_THROW(registry.WriteValue(RootKey::CurrentUser, "Software\\A", "bad\nname",
                                   RegistryValue::String("2")),
               RegistryError);
  EXPECT_EQ(registry.ValueNames(RootKey::CurrentUser, "Software\\A"),
            std::vector<std::string>{"good"});
}

TEST_F(HiveRegistryTest, KeysBeyondWindowsLimitsAreRefusedAndTheHiveStaysUsable) {
  HiveRegistry registry(dir_);
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\Norvik", "v", RegistryValue::String("1"));
  const std::string before = ReadHostFile(machineFile());

  std::string deep = "SOFTWARE";
  for (int i = 0; i < 40000; ++i) deep += "\\k";
  std::string classes;  // 511 levels below HKCR are 513 below the top of the hive
  for (size_t i = 0; i < kMaxKeyDepth - 1; ++i) classes += "k\\";
  // The cases are a path far too deep, a single name one character over the limit, and a path that
  // fits the depth limit as written but exceeds it once SOFTWARE\Classes is put in front: 511 + 2
  // = 513 against 512.
  const struct {
    RootKey root;
    std::string key;
  } refused[] = {
      {RootKey::LocalMachine, deep},
      {RootKey::LocalMachine, "SOFTWARE\\" + std::string(kMaxKeyNameLength + 1, 'n')},
      {RootKey::ClassesRoot, classes},
  };
  for (const auto& c : refused) {
    // Writing a value creates the missing keys on its path, so it needs the same limits as
    // CreateKey.
    EXPECT_THROW(registry.WriteValue(c.root, c.key, "v", RegistryValue::String("2")),
                 RegistryError);
    EXPECT_THROW(registry.CreateKey(c.root, c.key), RegistryError);
  }
  // Byte equality also shows that no parent keys of a refused path were left in the hive.
  EXPECT_EQ(ReadHostFile(machineFile()), before);
  EXPECT_EQ(ReadString(registry, RootKey::LocalMachine, "SOFTWARE\\Norvik", "v"), "1");
}

TEST_F(HiveRegistryTest, AHiveWithADeepKeyIsRefusedWithoutACrash) {
  fs::create_directories(dir_);
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE";
  // Walking a tree this deep by recursion, even just to free it, would take a stack frame per
  // level, so the limit has to stop the reader before such a tree is built.
  for (int i = 0; i < 200000; ++i) text += "\\k";
  WriteHostFile(machineFile(), text + "]\r\n");
  HiveRegistry registry(dir_);
  try {
    registry.KeyExists(RootKey::LocalMachine, "SOFTWARE");
    ADD_FAILURE() << "no error";
  } catch (const RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("machine.reg"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("512 levels"), std::string::npos) << e.what();
  }
}

TEST_F(HiveRegistryTest, TemporaryFilesOfKilledWritersGoWithTheNextChange) {
  HiveRegistry registry(dir_);
  // This first write makes the folder and the hive, so the leftovers below can be planted beside
  // them.
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE", "v", RegistryValue::String("1"));
  // A writer that died, and one that still runs (a child that waits).
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  // _exit skips the exit handlers and the flushing of output buffers that the child copied from
  // the test program.
  if (dead == 0) ::_exit(0);
  // The child must be reaped: until then it is a zombie that keeps its process id, and its
  // leftover would seem to have a running writer.
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  pid_t alive = ::fork();
  ASSERT_GE(alive, 0);
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  // The name carries the writer's process id after .tmp-. These files are planted without a lock,
  // so whether that id is still running decides which one goes.
  const std::string deadName = "machine.reg.tmp-" + std::to_string(dead) + "-1";
  const std::string aliveName = "machine.reg.tmp-" + std::to_string(alive) + "-1";
  WriteHostFile(dir_ / deadName, "Windows Registry Editor Version 5.00\r\n[HKEY_LOC");
  WriteHostFile(dir_ / aliveName, "Windows Registry Editor Version 5.00\r\n");

  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE", "v", RegistryValue::String("2"));
  EXPECT_FALSE(fs::exists(dir_ / deadName));
  EXPECT_TRUE(fs::exists(dir_ / aliveName));
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
  EXPECT_EQ(ReadString(registry, RootKey::LocalMachine, "SOFTWARE", "v"), "2");
}

TEST_F(HiveRegistryTest, AChangeWaitsForAStuckLockABoundedTimeAndSaysWhy) {
  HiveRegistry registry(dir_);
  registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v", RegistryValue::String("1"));
  const std::string before = ReadHostFile(userFile());
  // Another program holds the hive's lock and does not let it go.
  int holder = ::open((dir_ / "user.reg.lock").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  // flock belongs to the open file description, so this separate open conflicts with the
  // registry's own even within one process and stands in for another program. The earlier write
  // made the lock file, which is why the open needs no O_CREAT.
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  registry.SetLockWait(std::chrono::milliseconds(200));
  try {
    registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v", RegistryValue::String("2"));
    ADD_FAILURE() << "no error";
  } catch (const RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("locked by another program"), std::string::npos)
        << e.what();
    // The wait of 200 ms set above has to appear in the message as seconds.
    EXPECT_NE(std::string(e.what()).find("0.2 s"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadHostFile(userFile()), before);
  // Reading needs no lock.
  EXPECT_EQ(ReadString(registry, RootKey::CurrentUser, "Software\\A", "v"), "1");

  ::close(holder);
  // Closing the descriptor released the lock, and the same registry object must then be able to
  // write again.
  registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v", RegistryValue::String("2"));
  EXPECT_EQ(ReadString(registry, RootKey::CurrentUser, "Software\\A", "v"), "2");
}

// A hive another program keeps locked will not come free within the run:
// after the first write has waited and given up, the next ones only try the
// lock, and the run learns that the registry was left incomplete.
TEST_F(HiveRegistryTest, AfterOneWriteGaveUpOnALockedHiveTheNextOnesDoNotWait) {
  RunIncidents run;
  // The registry is never handed the run; it reports to the one bound here, so the binding has to
  // outlive the writes below.
  const ScopedRunIncidents bound(run);
  HiveRegistry registry(dir_);
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\A", "v", RegistryValue::String("1"));
  int holder = ::open((dir_ / "machine.reg.lock").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  registry.SetLockWait(std::chrono::milliseconds(200));
  EXPECT_THROW(
      registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\A", "v", RegistryValue::String("2")),
      RegistryError);
  EXPECT_TRUE(run.Happened(Incident::RegistryLocked));
  // The detail names the hive file, not the .lock file on which the wait took place.
  EXPECT_EQ(run.Detail(Incident::RegistryLocked), machineFile().string());

  // Each later write would wait a minute if it waited at all.
  registry.SetLockWait(std::chrono::minutes(1));
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) {
    EXPECT_THROW(registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\A", "w" + std::to_string(i),
                                     RegistryValue::String("3")),
                 RegistryError);
  }
  // Five waits would take five minutes, and even a single one would reach this bound, so passing
  // means that none of the writes waited.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(1));
  // The other hive is not concerned.
  registry.WriteValue(RootKey::CurrentUser, "Software\\A", "v", RegistryValue::String("1"));

  ::close(holder);
  // Giving up is not final: later writes still try the lock once, and succeed as soon as it is
  // free.
  registry.WriteValue(RootKey::LocalMachine, "SOFTWARE\\A", "v", RegistryValue::String("4"));
  EXPECT_EQ(ReadString(registry, RootKey::LocalMachine, "SOFTWARE\\A", "v"), "4");
}

// Two processes each write 500 values into the same hive at once; the lock
// and the re-read under it must keep every one.
TEST_F(HiveRegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 500;
  // The pipe is a starting gate. A read on it blocks while any process holds the write end, so
  // each child closes its inherited copy, and both are let go when the parent closes the last one.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Start together: wait until the parent closes the pipe.
      ::close(ready[1]);
      char byte;
      // Nothing is ever written to the pipe; read returns 0 at its end, which finishes the loop.
      while (::read(ready[0], &byte, 1) > 0) {
      }
      int failures = 0;
      HiveRegistry registry(dir_);
      for (int i = 0; i < kValues; ++i) {
        try {
          // The names differ between the children, p0_0 to p0_499 and p1_0 to p1_499, so neither
          // overwrites the other and a missing name means a lost update.
          registry.WriteValue(RootKey::CurrentUser, "Software\\Race",
                              "p" + std::to_string(child) + "_" + std::to_string(i),
                              RegistryValue::Dword(static_cast<uint32_t>(i)));
        } catch (...) {
          // Any exception is caught and counted, since one that escaped would unwind into the
          // child's copy of the test framework. The exit status passes the result to the parent.
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children[child] = pid;
  }
  ::close(ready[0]);
  ::close(ready[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The parent opens its registry after both children have ended, so it checks what reached the
  // disk: 2 × 500 = 1000 values.
  HiveRegistry registry(dir_);
  auto names = registry.ValueNames(RootKey::CurrentUser, "Software\\Race");
  EXPECT_EQ(names.size(), 2u * kValues);
  for (int child = 0; child < 2; ++child) {
    for (int i = 0; i < kValues; ++i) {
      auto value = registry.ReadValue(RootKey::CurrentUser, "Software\\Race",
                                      "p" + std::to_string(child) + "_" + std::to_string(i));
      ASSERT_TRUE(value) << child << " " << i;
      // The number was written with its index as data, so this also catches a value stored under
      // the wrong name.
      EXPECT_EQ(value->dword, static_cast<uint32_t>(i));
    }
  }
}

}  // namespace
}  // namespace kestrova::platform
