// Unpacking a component archive as a stream: the modes its files get, link
// entries refused, nothing left of an entry that fails, and memory bounded
// whatever size an entry claims.
#include "net/component_unpack.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "download_fixture.h"
#include "platform/machine.h"

namespace kestrova::net {
namespace {

namespace fs = std::filesystem;
using testing::ReadHostFile;

class ComponentUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.Path() / "drive_c");
    oldRoot_ = platform::Machine::UseRoot(dir_.Path());
    fs::create_directories(platform::HostPath("C:\\Cel"));
  }
  void TearDown() override { platform::Machine::UseRoot(oldRoot_); }

  // An archive made by Python's zipfile from BODY (statements over the open
  // ZipFile `z`, with `info(name, mode)` giving a ZipInfo made on Unix).
  std::string Archive(const std::string& body) {
    const fs::path zip = dir_.Path() / "a.zip";
    std::ofstream(dir_.Path() / "make.py")
        << "import zipfile\n"
           "def info(name, mode, system=3):\n"
           "    i = zipfile.ZipInfo(name)\n"
           "    i.create_system = system\n"
           "    i.external_attr = mode << 16\n"
           "    i.compress_type = zipfile.ZIP_DEFLATED\n"
           "    return i\n"
           "with zipfile.ZipFile('"
        << zip.string() << "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
        << body;
    EXPECT_EQ(std::system(("python3 '" + (dir_.Path() / "make.py").string() + "'").c_str()), 0);
    return ReadHostFile(zip);
  }
  static fs::path Target(const std::string& name) { return platform::HostPath("C:\\Cel\\" + name); }
  // The names in the target folder.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Target(""))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static unsigned Mode(const std::string& name) {
    struct stat st;
    return ::lstat(Target(name).c_str(), &st) == 0 ? st.st_mode : 0;
  }

  testing::TempDir dir_;
  fs::path oldRoot_;
};

// Under the creation mask 0 the stored bits are all that limits the mode:
// a program stays runnable, but no entry gives write access to others, and a
// file that carries no bits gets the plain 0664.
TEST_F(ComponentUnpackTest, NoEntryGivesWriteAccessToOthers) {
  const std::string zip = Archive(
      "    z.writestr(info('Kestro.exe', 0o100777), '#!/bin/sh\\n')\n"
      "    z.writestr(info('Licencja.txt', 0o100666), 'umowa')\n"
      "    z.writestr(info('Aktualizator.exe', 0o100755), '#!/bin/sh\\n')\n"
      "    z.writestr(info('suid.exe', 0o104755), 'x')\n"
      "    z.writestr(info('bez_trybu.txt', 0, system=0), 'x')\n");
  const mode_t saved = ::umask(0);
  EXPECT_NO_THROW(UnpackComponent(zip, "C:\\Cel\\"));
  ::umask(saved);
  EXPECT_EQ(Mode("Kestro.exe"), 0100775u);
  EXPECT_EQ(Mode("Licencja.txt"), 0100664u);
  EXPECT_EQ(Mode("Aktualizator.exe"), 0100755u);
  EXPECT_EQ(Mode("suid.exe"), 0100755u);
  EXPECT_EQ(Mode("bez_trybu.txt"), 0100664u);
}

// An entry over an existing file: a mode the entry carries wins over the
// old file's (a new Kestro.exe over one that was not runnable is runnable),
// and only an entry that carries none keeps the bits of the file it replaces.
TEST_F(ComponentUnpackTest, AnEntryOverAnExistingFileTakesTheModeItCarries) {
  struct Case {
    const char* entry;  // the ZipInfo of the entry
    unsigned oldMode;
    unsigned expected;
  };
  const Case cases[] = {
      {"info('Kestro.exe', 0o100755)", 0644, 0100755},
      {"info('Licencja.txt', 0o100644)", 0755, 0100644},
      {"info('bez_trybu.exe', 0, system=0)", 0750, 0100750},
  };
  const mode_t saved = ::umask(022);
  for (const Case& c : cases) {
    const std::string entry = c.entry;
    const std::string name = entry.substr(6, entry.find('\'', 6) - 6);
    SCOPED_TRACE(name);
    std::ofstream(Target(name)) << "stara wersja";
    fs::permissions(Target(name), static_cast<fs::perms>(c.oldMode));
    const std::string zip = Archive("    z.writestr(" + entry + ", 'nowa wersja')\n");
    EXPECT_NO_THROW(UnpackComponent(zip, "C:\\Cel\\"));
    EXPECT_EQ(ReadHostFile(Target(name)), "nowa wersja");
    EXPECT_EQ(Mode(name), c.expected);
  }
  ::umask(saved);
}

// A link entry never becomes a file (let alone a 0777 one), nor a link.
TEST_F(ComponentUnpackTest, ALinkEntryIsRefused) {
  const std::string zip = Archive(
      "    z.writestr(info('dobry.txt', 0o100644), 'ok')\n"
      "    z.writestr(info('link.exe', 0o120777), '/etc/passwd')\n");
  EXPECT_THROW(UnpackComponent(zip, "C:\\Cel\\"), std::runtime_error);
  EXPECT_EQ(Names(), std::vector<std::string>{"dobry.txt"});
}

// An entry whose check fails at its end (its stored CRC is wrong) leaves
// nothing: neither the file nor a temporary beside it; the file it was to
// replace stays as it was.
TEST_F(ComponentUnpackTest, NothingIsLeftOfAnEntryThatFails) {
  std::string zip = Archive("    z.writestr(info('Kestro.exe', 0o100755), 'A' * 300000)\n");
  // The CRC of the only entry, in its local header and in the directory.
  const size_t local = zip.find("PK\x03\x04");
  const size_t central = zip.find("PK\x01\x02");
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  zip[local + 14] ^= 0x5A;
  zip[central + 16] ^= 0x5A;
  std::ofstream(Target("Kestro.exe")) << "stara wersja";
  EXPECT_THROW(UnpackComponent(zip, "C:\\Cel\\"), std::runtime_error);
  EXPECT_EQ(Names(), std::vector<std::string>{"Kestro.exe"});
  EXPECT_EQ(ReadHostFile(Target("Kestro.exe")), "stara wersja");
}

// An entry of 192 MiB (a small archive) is unpacked with the address space
// limited to 96 MiB more than the process uses: it streams to the disk and
// is never held whole.
TEST_F(ComponentUnpackTest, AHugeEntryIsUnpackedWithBoundedMemory) {
  const std::string zip = Archive(
      "    with z.open(info('duzy.bin', 0o100644), 'w', force_zip64=True) as f:\n"
      "        block = bytes(1 << 20)\n"
      "        for _ in range(192):\n"
      "            f.write(block)\n");
  ASSERT_LT(zip.size(), 1u << 20);
  EXPECT_EXIT(
      {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (96u << 20);
        rlimit bound;
        bound.rlim_cur = bound.rlim_max = limit;
        setrlimit(RLIMIT_AS, &bound);
        try {
          UnpackComponent(zip, "C:\\Cel\\");
        } catch (...) {
          _exit(2);
        }
        _exit(fs::file_size(Target("duzy.bin")) == (192u << 20) ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrova::net
