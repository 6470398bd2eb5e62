// The shell link writer: the bytes of the format put together by hand, and
// the files read back by lnkinfo (liblnk-utils), a reader of the format
// written by others.
#include "platform/shell_links.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "platform/machine.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

using testing_support::ReadHostFile;
using testing_support::ScratchMachine;

uint32_t Load32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

uint16_t Load16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                               (static_cast<unsigned char>(bytes.at(at + 1)) << 8));
}

std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(ShellLinkBytes, HeaderLinkInfoAndWorkingDirectoryAsTheFormatLaysThemOut) {
  const std::string path = "C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe";
  const std::string dir = "C:\\Program Files\\Norvik\\Kestrova\\";
  std::string bytes = ShellLinkBytes({path, dir});

  // Header: size, the link class id, the flags (LinkInfo, working
  // directory, Unicode strings), show normal.
  const std::string clsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  EXPECT_EQ(Load32(bytes, 0), 0x4Cu);
  EXPECT_EQ(bytes.substr(4, 16), clsid);
  EXPECT_EQ(Load32(bytes, 20), 0x02u | 0x10u | 0x80u);
  EXPECT_EQ(Load32(bytes, 60), 1u);

  // LinkInfo right after the header (no ID list).
  const size_t li = 0x4C;
  const uint32_t liSize = Load32(bytes, li);
  EXPECT_EQ(Load32(bytes, li + 4), 0x24u);
  EXPECT_EQ(Load32(bytes, li + 8), 1u);  // VolumeID and local base path
  const uint32_t volume = Load32(bytes, li + 12);
  EXPECT_EQ(volume, 0x24u);
  EXPECT_EQ(Load32(bytes, li + volume + 4), 3u);  // fixed drive
  const uint32_t base = Load32(bytes, li + 16);
  EXPECT_EQ(bytes.substr(li + base, path.size() + 1), path + std::string(1, '\0'));
  EXPECT_EQ(Load32(bytes, li + 20), 0u);
  EXPECT_EQ(bytes.at(li + Load32(bytes, li + 24)), '\0');
  const uint32_t baseUnicode = Load32(bytes, li + 28);
  EXPECT_EQ(bytes.substr(li + baseUnicode, 2 * path.size() + 2),
            Utf16Le(path) + std::string(2, '\0'));
  EXPECT_EQ(li + Load32(bytes, li + 32) + 2, li + liSize);

  // The working directory: a count of UTF-16 units, the units; then the
  // terminal block, and nothing after it.
  const size_t wd = li + liSize;
  EXPECT_EQ(Load16(bytes, wd), dir.size());
  EXPECT_EQ(bytes.substr(wd + 2, 2 * dir.size()), Utf16Le(dir));
  EXPECT_EQ(bytes.size(), wd + 2 + 2 * dir.size() + 4);
  EXPECT_EQ(Load32(bytes, bytes.size() - 4), 0u);
}

TEST(ShellLinkBytes, PolishLettersInTheCodePageAndInUtf16) {
  std::string path = "C:\\Programy\\Łódź\\Kestro.exe";
  std::string bytes = ShellLinkBytes({path, "C:\\Programy\\Łódź\\"});
  // Ł is 0xA3 in Windows-1250 and U+0141 in UTF-16.
  EXPECT_NE(bytes.find("C:\\Programy\\\xA3\xF3"
                       "d\x9F\\Kestro.exe"),
            std::string::npos);
  EXPECT_NE(bytes.find(std::string("\x41\x01", 2)), std::string::npos);
}

std::string RunLnkinfo(const std::filesystem::path& file) {
  std::string command = "lnkinfo '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

TEST(MachineShellLinks, LnkinfoReadsTheTargetAndTheWorkingDirectoryBack) {
  if (system("command -v lnkinfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "lnkinfo missing";
  ScratchMachine machine;
  std::filesystem::create_directories(machine.Host("C:\\Users\\Public\\Desktop"));
  MachineShellLinks links;
  const struct {
    std::string target, dir;
  } cases[] = {
      {"C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe", "C:\\Program Files\\Norvik\\Kestrova\\"},
      {"D:\\Programy\\Kestrova\\Licencja.txt", "D:\\Programy\\Kestrova\\"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(links.Save({c.target, c.dir}, "C:\\Users\\Public\\Desktop\\Kestrova.lnk"));
    std::string out = RunLnkinfo(machine.Host("C:\\Users\\Public\\Desktop\\Kestrova.lnk"));
    EXPECT_NE(out.find("Local path\t\t\t: " + c.target), std::string::npos) << out;
    EXPECT_NE(out.find("Working directory\t\t: " + c.dir), std::string::npos) << out;
  }
}

TEST(MachineShellLinks, NoSaveIntoAMissingFolder) {
  ScratchMachine machine;
  MachineShellLinks links;
  EXPECT_FALSE(links.Save({"C:\\a.exe", "C:\\"}, "C:\\Nowhere\\Kestrova.lnk"));
  EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\Nowhere")));
}

}  // namespace
}  // namespace kestrova::platform
