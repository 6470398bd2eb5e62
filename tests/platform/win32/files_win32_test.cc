// The file-level pieces of the platform on Windows, on the files of the Wine
// prefix (or the Windows machine) the test runs on: Windows paths in UTF-8
// mapped to wide host paths, the safe replacement, reparse points refused
// where the program writes, named file mappings, the one-copy lock, the
// attributes, and the executable's own resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <system_error>

#include "platform/environment.h"
#include "platform/file_attributes.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"
#include "platform/host_file.h"
#include "platform/instance_lock.h"
#include "platform/machine.h"
#include "platform/machine_protection.h"
#include "platform/replace_file.h"
#include "platform/resources.h"
#include "platform/user_locale.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

// A machine of its own in a new folder of the temporary directory, removed
// at the end.
class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    root_ = fs::path(temp) / (L"kestrova-files-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount()));
    ASSERT_TRUE(::CreateDirectoryW(root_.c_str(), nullptr));
    machine_.emplace(root_);
    ASSERT_TRUE(EnsureDirectory(HostPath("C:\\")));
  }
  void TearDown() override {
    machine_.reset();
    std::error_code ignored;
    RemoveTree(root_, ignored);
  }

  fs::path root_;
  std::optional<ScopedMachineRoot> machine_;
};

// "Zażółć gęślą jaźń" in UTF-8 and in UTF-16.
const std::string kPolishName = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85";
const std::wstring kPolishWide = L"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105";

TEST_F(Win32FilesTest, WindowsPathsMapOntoTheMachineFolderAndBack) {
  EXPECT_EQ(HostPath("C:\\Program Files\\Kestrova").native(),
            (root_ / L"drive_c" / L"Program Files" / L"Kestrova").native());
  EXPECT_EQ(HostPath("d:/a/./b/../c").native(), (root_ / L"drive_d" / L"a" / L"c").native());
  EXPECT_EQ(Machine::Current().WindowsPath(root_ / L"drive_c" / L"x" / kPolishWide),
            "C:\\x\\" + kPolishName);
  // A name Windows keeps for a device never reaches the device.
  const fs::path con = HostPath("C:\\CON");
  EXPECT_NE(con.filename().native(), L"CON");
  std::error_code error;
  EXPECT_FALSE(HostFile::CreateTruncate(con, HostFile::kDefaultMode, error).IsOpen());
}

TEST(Win32MachineTest, WithoutARootTheComputerIsTheMachine) {
  ScopedMachineRoot computer{fs::path()};
  EXPECT_TRUE(Machine::Current().Root().empty());
  EXPECT_EQ(HostPath("c:\\Windows\\..\\Users\\x").native(), L"C:\\Users\\x");
  EXPECT_EQ(HostPath("\\Temp").native(), L"C:\\Temp");
  EXPECT_EQ(Machine::Current().WindowsPath(fs::path(L"C:\\Program Files (x86)\\" + kPolishWide)),
            "C:\\Program Files (x86)\\" + kPolishName);
}

TEST_F(Win32FilesTest, PolishNamesReachTheDiskAsUtf16) {
  const std::string folder = "C:\\" + kPolishName;
  ASSERT_TRUE(CreateDir(folder));
  const fs::path file = HostPath(folder + "\\" + kPolishName + ".txt");
  std::error_code error;
  ASSERT_TRUE(ReplaceFileWith(file, "zawarto\xC5\x9B\xC4\x87", error)) << error.message();
  // The system sees the wide name itself, not an ANSI rendering of it.
  const fs::path wide = root_ / L"drive_c" / kPolishWide / (kPolishWide + L".txt");
  EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadWholeFile(wide), "zawarto\xC5\x9B\xC4\x87");
  const auto entries = ListDirectory(folder);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, kPolishName + ".txt");
  EXPECT_EQ(PathText(file), PathText(wide));
  EXPECT_EQ(PathFromText(PathText(wide)).native(), wide.native());
}

TEST_F(Win32FilesTest, TheReplacementIsAllOrNothing) {
  const fs::path target = HostPath("C:\\settings.db");
  std::error_code error;
  ASSERT_TRUE(WriteWholeFile(target, "old", error));
  {
    ReplacementFile abandoned;
    ASSERT_TRUE(abandoned.Begin(target, HostFile::kDefaultMode, error)) << error.message();
    ASSERT_TRUE(abandoned.File().WriteAll("half", 4, error));
  }  // never committed
  EXPECT_EQ(ReadWholeFile(target), "old");
  auto left = FolderEntries(target.parent_path());
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->size(), 1u);  // no temporary file stays behind

  ASSERT_TRUE(ReplaceFileWith(target, "new", error)) << error.message();
  EXPECT_EQ(ReadWholeFile(target), "new");

  // A read-only file is replaced, and stays read-only.
  ASSERT_TRUE(SetFileAttr("C:\\settings.db", kAttrReadOnly));
  ASSERT_TRUE(ReplaceFileWith(target, "newer", error)) << error.message();
  EXPECT_EQ(ReadWholeFile(target), "newer");
  EXPECT_TRUE(*GetFileAttr("C:\\settings.db") & kAttrReadOnly);
  EXPECT_FALSE(DeleteFileW("C:\\settings.db"));  // as Windows refuses it
  ASSERT_TRUE(SetFileAttr("C:\\settings.db", 0));
  EXPECT_TRUE(DeleteFileW("C:\\settings.db"));
}

TEST_F(Win32FilesTest, StaleTemporaryFilesOfEndedWritersAreRemoved) {
  const fs::path target = HostPath("C:\\data.db");
  std::error_code error;
  ASSERT_TRUE(WriteWholeFile(target, "x", error));
  // A process id no process has (ids are multiples of 4).
  fs::path stale = target;
  stale += L".tmp-4294967293-1";
  ASSERT_TRUE(WriteWholeFile(stale, "stale", error));
  fs::path live = target;
  live += L".tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-999999";
  ASSERT_TRUE(WriteWholeFile(live, "mine", error));
  RemoveStaleReplacements(target);
  EXPECT_FALSE(PathExists(stale));
  EXPECT_TRUE(PathExists(live));
}

TEST_F(Win32FilesTest, ErrorsReadAsTheSameConditionsAsOnEveryHost) {
  const fs::path file = HostPath("C:\\taken");
  std::error_code error;
  ASSERT_TRUE(WriteWholeFile(file, "", error));
  EXPECT_FALSE(HostFile::CreateExclusive(file, HostFile::kDefaultMode, error).IsOpen());
  EXPECT_EQ(error, std::errc::file_exists);
  EXPECT_FALSE(HostFile::OpenForRead(HostPath("C:\\missing"), error).IsOpen());
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(HostFile::OpenRegularForRead(HostPath("C:\\"), error).IsOpen());
}

TEST_F(Win32FilesTest, NoWriteGoesThroughAReparsePoint) {
  const fs::path outside = root_ / L"outside";
  ASSERT_TRUE(EnsureDirectory(outside));
  std::error_code error;
  ASSERT_TRUE(WriteWholeFile(outside / L"victim", "keep", error));
  const fs::path fileLink = HostPath("C:\\link.db");
  const fs::path folderLink = HostPath("C:\\folder");
  ::CreateSymbolicLinkW(fileLink.c_str(), (outside / L"victim").c_str(), 0);
  ::CreateSymbolicLinkW(folderLink.c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  // Wine 8 answers CreateSymbolicLinkW with success and makes nothing;
  // Windows needs the right to make links (an administrator, or developer
  // mode).
  const DWORD made = ::GetFileAttributesW(folderLink.c_str());
  if (made == INVALID_FILE_ATTRIBUTES || !(made & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !(::GetFileAttributesW(fileLink.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "this system made no symbolic links";
  }
  EXPECT_FALSE(HostFile::CreateTruncate(fileLink, HostFile::kDefaultMode, error).IsOpen());
  EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
  EXPECT_FALSE(HostFile::OpenForAppend(fileLink, HostFile::kDefaultMode, error).IsOpen());
  EXPECT_TRUE(HostPathThroughLink(fileLink));
  EXPECT_TRUE(PathThroughLink("C:\\folder\\victim"));
  EXPECT_FALSE(PathThroughLink("C:\\plain\\file"));
  // Listed as files; removing them removes the links only.
  EXPECT_EQ(*GetFileAttr("C:\\folder") & kAttrDirectory, 0u);
  EXPECT_TRUE(*GetFileAttr("C:\\folder") & kAttrReparsePoint);
  EXPECT_TRUE(DeleteFileW("C:\\folder"));
  EXPECT_TRUE(RemoveFileOrLink(fileLink));
  EXPECT_EQ(ReadWholeFile(outside / L"victim"), "keep");
}

TEST_F(Win32FilesTest, RemoveTreeRemovesReadOnlyFilesAndNeverFollowsALink) {
  const fs::path outside = root_ / L"kept";
  ASSERT_TRUE(EnsureDirectory(outside));
  std::error_code error;
  ASSERT_TRUE(WriteWholeFile(outside / L"file", "keep", error));
  ASSERT_TRUE(EnsureDirectory(HostPath("C:\\tree\\a\\b")));
  ASSERT_TRUE(WriteWholeFile(HostPath("C:\\tree\\a\\b\\ro"), "x", error));
  ASSERT_TRUE(SetFileAttr("C:\\tree\\a\\b\\ro", kAttrReadOnly | kAttrHidden));
  ::CreateSymbolicLinkW(HostPath("C:\\tree\\a\\link").c_str(), outside.c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY);
  EXPECT_TRUE(RemoveTree(HostPath("C:\\tree"), error)) << error.message();
  EXPECT_FALSE(PathExists(HostPath("C:\\tree")));
  EXPECT_EQ(ReadWholeFile(outside / L"file"), "keep");
}

TEST_F(Win32FilesTest, ANamedMappingIsOneObjectThatGrowsItsFile) {
  const fs::path file = HostPath("C:\\quotes.dat");
  std::error_code error;
  HostFile open = HostFile::CreateReadWrite(file, HostFile::kDefaultMode, error);
  ASSERT_TRUE(open.IsOpen()) << error.message();
  const FileMappingResult first =
      CreateFileMapping(open.Descriptor(), kPageReadWrite, 65536, "UpdatesTEST");
  ASSERT_TRUE(first.handle) << first.error;
  EXPECT_FALSE(first.alreadyExisted);
  EXPECT_EQ(FileSize(file), 65536u);
  const FileMappingResult second =
      CreateFileMapping(open.Descriptor(), kPageReadWrite, 4096, "UpdatesTEST");
  EXPECT_TRUE(second.alreadyExisted);
  EXPECT_EQ(second.handle, first.handle);
  EXPECT_EQ(FileMappingSize(second.handle), 65536u);
  {
    uint32_t mapError = 0;
    FileMappingView view = FileMappingView::Map(first.handle, kFileMapAllAccess, &mapError);
    ASSERT_TRUE(view.Valid()) << mapError;
    std::memcpy(view.Data() + 100, "KVS", 3);
    view.Prefetch(0, view.Length());
  }
  EXPECT_EQ(ReadWholeFile(file)->substr(100, 3), "KVS");
  // An empty file cannot be mapped whole; a bad descriptor maps nothing.
  HostFile empty = HostFile::CreateReadWrite(HostPath("C:\\empty"), 0666, error);
  EXPECT_EQ(CreateFileMapping(empty.Descriptor(), kPageReadOnly, 0, "").error, kErrorFileInvalid);
  EXPECT_EQ(CreateFileMapping(-1, kPageReadOnly, 0, "").error, kErrorInvalidHandle);
}

TEST_F(Win32FilesTest, AMappingNameIsHeldByOneHolderAtATime) {
  std::error_code error;
  NamedMappingLock first = NamedMappingLock::Acquire("Updates WIG", {}, error);
  ASSERT_TRUE(first.Held()) << error.message();
  bool told = false;
  NamedMappingLock second = NamedMappingLock::Acquire("Updates WIG", std::chrono::milliseconds(100),
                                                      error, [&] { told = true; });
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(error, std::errc::timed_out);
  EXPECT_TRUE(told);
  first = NamedMappingLock();
  EXPECT_TRUE(NamedMappingLock::Acquire("Updates WIG", {}, error).Held());
}

TEST_F(Win32FilesTest, OneRunningCopyHoldsTheLock) {
  std::optional<InstanceLock> first = InstanceLock::TryAcquire("Instalator");
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(InstanceLock::TryAcquire("Instalator").has_value());
  EXPECT_FALSE(InstanceLock::Acquire("Instalator", 150).has_value());
  EXPECT_TRUE(InstanceLock::TryAcquire("Aktualizator").has_value());
  first.reset();
  EXPECT_TRUE(InstanceLock::TryAcquire("Instalator").has_value());
}

TEST_F(Win32FilesTest, MovesReplaceAndAttributesStick) {
  std::error_code error;
  ASSERT_TRUE(WriteWholeFile(HostPath("C:\\a"), "a", error));
  ASSERT_TRUE(WriteWholeFile(HostPath("C:\\b"), "b", error));
  EXPECT_TRUE(MoveFileReplacing("C:\\a", "C:\\b"));
  EXPECT_EQ(ReadWholeFile(HostPath("C:\\b")), "a");
  EXPECT_FALSE(FileExists("C:\\a"));
  EXPECT_FALSE(MoveFileReplacing("C:\\a", "C:\\b"));
  ASSERT_TRUE(SetFileAttr("C:\\b", kAttrHidden | kAttrSystem));
  EXPECT_EQ(*GetFileAttr("C:\\b") & (kAttrHidden | kAttrSystem | kAttrReadOnly),
            kAttrHidden | kAttrSystem);
  EXPECT_TRUE(PlainFileExists("C:\\b"));
  EXPECT_TRUE(DirectoryExists("C:\\"));
  EXPECT_FALSE(GetFileAttr("C:\\nothing").has_value());
}

TEST(Win32EnvironmentTest, ValuesComeInUtf8) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"KESTROVA_TEST_VALUE", kPolishWide.c_str()));
  EXPECT_EQ(EnvironmentValue("KESTROVA_TEST_VALUE"), kPolishName);
  ASSERT_TRUE(::SetEnvironmentVariableW(L"KESTROVA_TEST_VALUE", L""));
  EXPECT_EQ(EnvironmentValue("KESTROVA_TEST_VALUE"), std::nullopt);
  EXPECT_TRUE(EnvironmentHas("KESTROVA_TEST_VALUE"));
  ::SetEnvironmentVariableW(L"KESTROVA_TEST_VALUE", nullptr);
  EXPECT_FALSE(EnvironmentHas("KESTROVA_TEST_VALUE"));
}

TEST(Win32ProtectionTest, ASecretOpensOnlyForItsPurposeAndUnchanged) {
  const std::optional<std::string> sealed = ProtectForMachine("has\xC5\x82o", "settings key");
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->find("has\xC5\x82o"), std::string::npos);
  EXPECT_EQ(UnprotectForMachine(*sealed, "settings key"), "has\xC5\x82o");
  EXPECT_EQ(UnprotectForMachine(*sealed, "other purpose"), std::nullopt);
  // No change of a byte reads as another secret; one in the sealed data
  // itself (its end) is refused. (The system may let a change of its own
  // header fields pass: the secret is the same then.)
  for (size_t at = 0; at < sealed->size(); ++at) {
    std::string changed = *sealed;
    changed[at] ^= 0x01;
    const std::optional<std::string> opened = UnprotectForMachine(changed, "settings key");
    EXPECT_TRUE(!opened || *opened == "has\xC5\x82o") << "byte " << at;
    if (at + 1 == sealed->size()) {
      EXPECT_EQ(opened, std::nullopt);
    }
  }
}

// The log stamps read as the system itself writes the user's time and date.
TEST(Win32LocaleTest, StampsFollowTheUsersRegionalSettings) {
  SYSTEMTIME at{};
  at.wYear = 2027;
  at.wMonth = 1;
  at.wDay = 5;
  at.wHour = 7;
  at.wMinute = 8;
  at.wSecond = 9;
  std::tm time{};
  time.tm_year = 127;
  time.tm_mon = 0;
  time.tm_mday = 5;
  time.tm_hour = 7;
  time.tm_min = 8;
  time.tm_sec = 9;
  wchar_t expected[128];
  const UserLocale locale = UserLocale::FromHost();
  ASSERT_GT(::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &at, nullptr, expected, 128), 0);
  EXPECT_EQ(locale.FormatLongTime(time), PathText(fs::path(expected)));
  ASSERT_GT(::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &at, nullptr, expected, 128), 0);
  EXPECT_EQ(locale.FormatShortDate(time), PathText(fs::path(expected)));
}

TEST(Win32ResourcesTest, TheExecutablesRcdataIsFoundByName) {
  const std::optional<std::string_view> found = FindResource("kvtest");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, "resource bytes\n");
  EXPECT_FALSE(FindResource("MISSING").has_value());
}

}  // namespace
}  // namespace kestrova::platform
