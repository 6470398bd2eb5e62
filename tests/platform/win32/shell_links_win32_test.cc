// Shortcuts on Windows: the shell's own writer saves them, and the shell's
// reader (IShellLinkW) finds the target and the working folder in them, in
// those it wrote and in those of the portable writer alike.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell_links.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

// Holds its own copies of the texts, which stay valid after the shell's objects are released.
struct ReadBack {
  std::wstring path;
  std::wstring workingDirectory;
};

// What the shell reads from the link file FILE.
std::optional<ReadBack> ReadLink(const fs::path& file) {
  // COM must already be started on the calling thread, which SetUp does. A result of nullopt
  // covers a missing or unreadable file as well as a failure of COM itself.
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return std::nullopt;
  }
  IPersistFile* persist = nullptr;
  std::optional<ReadBack> result;
  // The link object has a second interface for files. Load through it fills the same object, and
  // only then do the getters on link have something to return.
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(file.wstring().c_str(), STGM_READ))) {
    // Both buffers start empty because the results of the getters are not checked: a part the link
    // lacks reads as an empty string and not as stray memory.
    wchar_t path[MAX_PATH] = L"", dir[MAX_PATH] = L"";
    // SLGP_RAWPATH asks for the path as the link holds it, without expanding environment
    // variables.
    link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH);
    link->GetWorkingDirectory(dir, MAX_PATH);
    result = ReadBack{path, dir};
  }
  // Still null when QueryInterface failed; when only Load failed it holds a reference that must be
  // given back.
  if (persist) persist->Release();
  link->Release();
  return result;
}

class Win32ShellLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM is up only from here to TearDown. The fixture's members, links_ among them, are made
    // before this call and destroyed after CoUninitialize.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    folder_ = fs::temp_directory_path() / "Kestrova Links Test";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    // The form with an error code does not throw for a file it cannot delete, so CoUninitialize is
    // still reached.
    fs::remove_all(folder_, ec);
    CoUninitialize();
  }
  std::string File(const std::string& name) const {
    // Goes through wide text both ways, because a path built straight from a narrow string on
    // Windows is read in the system's code page and would spoil names such as "Usuń Kestrova.lnk".
    return Narrow((folder_ / Wide(name)).wstring());
  }
  fs::path folder_;
  MachineShellLinks links_;
};

TEST_F(Win32ShellLinksTest, TheShellReadsTheTargetAndTheFolderBack) {
  const std::string target = "C:\\Program Files (x86)\\Kestrova PRO\\Kestro.exe";
  ASSERT_TRUE(
      links_.Save({target, "C:\\Program Files (x86)\\Kestrova PRO\\"}, File("Kestrova.lnk")));
  auto back = ReadLink(folder_ / L"Kestrova.lnk");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path, Wide(target));
  // The closing backslash of the working folder has to come back just as it was given.
  EXPECT_EQ(back->workingDirectory, L"C:\\Program Files (x86)\\Kestrova PRO\\");

  // A second save replaces the link.
  ASSERT_TRUE(
      links_.Save({"C:\\Kestrova\\Aktualizator.exe", "C:\\Kestrova\\"}, File("Kestrova.lnk")));
  back = ReadLink(folder_ / L"Kestrova.lnk");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path, L"C:\\Kestrova\\Aktualizator.exe");
}

TEST_F(Win32ShellLinksTest, PolishNamesOfTheLinkAndItsFolder) {
  // "Ł" is outside the Western code page, so the working folder survives only if it is stored and
  // read as Unicode. The link's own file name tests the same for the path given to Save.
  const std::string dir = "C:\\Programy\\Łódź\\";
  ASSERT_TRUE(links_.Save({dir + "Kestro.exe", dir}, File("Usuń Kestrova.lnk")));
  ASSERT_TRUE(fs::exists(folder_ / Wide("Usuń Kestrova.lnk")));
  auto back = ReadLink(folder_ / Wide("Usuń Kestrova.lnk"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->workingDirectory, Wide(dir));
}

TEST_F(Win32ShellLinksTest, NoSaveIntoAMissingFolder) {
  // Save reports the failure and does not make the folder, as the next check confirms.
  EXPECT_FALSE(links_.Save({"C:\\a.exe", "C:\\"}, File("Missing\\Kestrova.lnk")));
  EXPECT_FALSE(fs::exists(folder_ / L"Missing"));
}

// The portable writer's bytes are a link the shell reads as well.
TEST_F(Win32ShellLinksTest, ThePortableWritersLinkReadsTheSame) {
  const std::string target = "C:\\Program Files (x86)\\Kestrova PRO\\Kestro.exe";
  {
    // Binary mode matters: in text mode each byte 0x0A would be written as 0x0D 0x0A and shift the
    // rest of the link. The block closes the file, so all bytes are on disk before the shell loads
    // it.
    std::ofstream out(folder_ / L"portable.lnk", std::ios::binary);
    out << ShellLinkBytes({target, "C:\\Program Files (x86)\\Kestrova PRO\\"});
  }
  auto back = ReadLink(folder_ / L"portable.lnk");
  ASSERT_TRUE(back);
  // The expected texts are those of the first test, so both writers are held to the same result.
  EXPECT_EQ(back->path, Wide(target));
  EXPECT_EQ(back->workingDirectory, L"C:\\Program Files (x86)\\Kestrova PRO\\");
}

}  // namespace
}  // namespace kestrova::platform
