#include "base/file_utils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/file_attributes.h"
#include "support/file_size_limit.h"
#include "support/scratch_machine.h"
#include "support/stored_attributes.h"

namespace kestrova::base {
namespace {

namespace fs = std::filesystem;
namespace pf = kestrova::platform;
using testing_support::ScratchMachine;

class FileUtilsTest : public ::testing::Test {
 protected:
  void Write(const std::string& windowsPath, const std::string& bytes) {
    fs::path host = machine_.Host(windowsPath);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& windowsPath) {
    std::ifstream in(machine_.Host(windowsPath), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& windowsPath) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(machine_.Host(windowsPath), ec));
  }
  bool HasStoredAttributes(const std::string& windowsPath) {
    return testing_support::HasStoredAttributes(machine_.Host(windowsPath));
  }
  static std::string Bytes(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }

  ScratchMachine machine_;
};

TEST_F(FileUtilsTest, UsunKatalogDeletesReadOnlyAndHiddenEntriesAtEveryDepth) {
  Write("C:\\Kestrova\\Kestro.exe", "x");
  Write("C:\\Kestrova\\Temp\\ukryty.tmp", "x");
  Write("C:\\Kestrova\\Temp\\Gleboki\\tylko.txt", "x");
  ASSERT_TRUE(pf::SetFileAttr("C:\\Kestrova\\Kestro.exe", pf::kAttrReadOnly | pf::kAttrArchive));
  ASSERT_TRUE(pf::SetFileAttr("C:\\Kestrova\\Temp\\ukryty.tmp",
                              pf::kAttrReadOnly | pf::kAttrHidden | pf::kAttrSystem));
  ASSERT_TRUE(pf::SetFileAttr("C:\\Kestrova\\Temp\\Gleboki\\tylko.txt", pf::kAttrReadOnly));
  ASSERT_TRUE(pf::SetFileAttr("C:\\Kestrova\\Temp", pf::kAttrHidden));

  UsunKatalog("C:\\", "Kestrova");
  EXPECT_FALSE(Exists("C:\\Kestrova"));
  EXPECT_TRUE(Exists("C:\\"));
}

TEST_F(FileUtilsTest, UsunKatalogRemovesLinksButNeverWhatTheyPointTo) {
  Write("C:\\Cenne\\portfele.db", "dane");
  Write("C:\\Cenne\\Pod\\plik.txt", "dane");
  Write("C:\\Kestrova\\a.txt", "x");
  fs::create_directory_symlink(machine_.Host("C:\\Cenne"), machine_.Host("C:\\Kestrova\\Data"));
  fs::create_symlink(machine_.Host("C:\\Cenne\\portfele.db"),
                     machine_.Host("C:\\Kestrova\\portfele.db"));
  // These bits sit on the target, so clearing attributes through the link before deleting it would
  // be noticed below.
  ASSERT_TRUE(pf::SetFileAttr("C:\\Cenne\\portfele.db", pf::kAttrReadOnly | pf::kAttrHidden));

  UsunKatalog("C:\\", "Kestrova");
  EXPECT_FALSE(Exists("C:\\Kestrova"));
  EXPECT_EQ(Read("C:\\Cenne\\portfele.db"), "dane");
  EXPECT_EQ(Read("C:\\Cenne\\Pod\\plik.txt"), "dane");
  // Nor were the target's attributes touched.
  EXPECT_EQ(pf::GetFileAttr("C:\\Cenne\\portfele.db"), pf::kAttrReadOnly | pf::kAttrHidden);

  // The folder named may itself be a link.
  fs::create_directory_symlink(machine_.Host("C:\\Cenne"), machine_.Host("C:\\Lacze"));
  UsunKatalog("C:\\", "Lacze");
  EXPECT_FALSE(Exists("C:\\Lacze"));
  EXPECT_EQ(Read("C:\\Cenne\\Pod\\plik.txt"), "dane");
}

TEST_F(FileUtilsTest, UsunKatalogOfAMissingFolderDoesNothing) {
  EXPECT_NO_THROW(UsunKatalog("C:\\", "Brak\\Jeszcze"));
  EXPECT_NO_THROW(UsunKatalog("X:\\", "Brak"));
  EXPECT_TRUE(Exists("C:\\"));
}

TEST_F(FileUtilsTest, UstawAtrybutArchiwumResetsOneLevelAndSkipsPlainFolders) {
  struct Case {
    const char* name;
    bool folder;
    uint32_t before;
    uint32_t after;
  } cases[] = {
      {"tylko.txt", false, pf::kAttrReadOnly | pf::kAttrHidden, pf::kAttrArchive},
      {"systemowy.dat", false, pf::kAttrSystem, pf::kAttrArchive},
      {"zwykly.txt", false, 0, pf::kAttrArchive},
      {"Ukryty", true, pf::kAttrHidden, pf::kAttrDirectory | pf::kAttrArchive},
      {"Archiwalny", true, pf::kAttrArchive, pf::kAttrDirectory | pf::kAttrArchive},
  };
  for (const Case& c : cases) {
    std::string path = std::string("C:\\Pobrane\\") + c.name;
    if (c.folder) {
      fs::create_directories(machine_.Host(path));
    } else {
      Write(path, "x");
    }
    // A folder reads back with the directory bit although only c.before is passed here, which is
    // why the expected values for folders include it.
    ASSERT_TRUE(pf::SetFileAttr(path, c.before));
  }
  // Kept out of the table so that SetFileAttr never runs on it; otherwise the check for stored
  // attributes could not show that the function left it alone.
  fs::create_directories(machine_.Host("C:\\Pobrane\\Zwykly"));  // attribute exactly 16
  Write("C:\\Pobrane\\Ukryty\\wewnatrz.txt", "x");
  ASSERT_TRUE(pf::SetFileAttr("C:\\Pobrane\\Ukryty\\wewnatrz.txt", pf::kAttrHidden));

  UstawAtrybutArchiwum("C:\\Pobrane");
  for (const Case& c : cases) {
    EXPECT_EQ(pf::GetFileAttr(std::string("C:\\Pobrane\\") + c.name), c.after) << c.name;
  }
  EXPECT_EQ(pf::GetFileAttr("C:\\Pobrane\\Zwykly"), pf::kAttrDirectory);
  EXPECT_FALSE(HasStoredAttributes("C:\\Pobrane\\Zwykly"));  // not even written
  EXPECT_EQ(pf::GetFileAttr("C:\\Pobrane\\Ukryty\\wewnatrz.txt"), pf::kAttrHidden);  // not entered
  EXPECT_NO_THROW(UstawAtrybutArchiwum("C:\\Brak"));
}

TEST_F(FileUtilsTest, KopiujPlikCopiesAnySizeOverAnEarlierFile) {
  // Sizes on both sides of 4096 cover an empty file, a partial block, an exact block and one byte
  // over; the last, 12293, needs several blocks and a 5-byte tail.
  for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 3u * 4096u + 5u}) {
    SCOPED_TRACE(size);
    Write("C:\\src.bin", Bytes(size));
    Write("C:\\Cel\\dst.bin", std::string(20000, 'z'));  // longer than any source
    KopiujPlik("C:\\src.bin", "C:\\Cel\\dst.bin");
    EXPECT_EQ(Read("C:\\Cel\\dst.bin"), Bytes(size));
  }
}

// The old destination goes even though there is nothing to replace it, and no empty file is
// created where none existed.
TEST_F(FileUtilsTest, KopiujPlikWithAMissingSourceOnlyDeletesTheDestination) {
  Write("C:\\dst.txt", "stary");
  EXPECT_NO_THROW(KopiujPlik("C:\\brak.txt", "C:\\dst.txt"));
  EXPECT_FALSE(Exists("C:\\dst.txt"));
  EXPECT_NO_THROW(KopiujPlik("C:\\brak.txt", "C:\\nowy.txt"));
  EXPECT_FALSE(Exists("C:\\nowy.txt"));
}

TEST_F(FileUtilsTest, KopiujPlikLeavesADestinationThatCannotBeDeleted) {
  Write("C:\\src.txt", "nowy");
  Write("C:\\dst.txt", "stary");
  // Read-only makes the deletion fail; the copy then gives up silently instead of raising or
  // overwriting.
  ASSERT_TRUE(pf::SetFileAttr("C:\\dst.txt", pf::kAttrReadOnly));
  EXPECT_NO_THROW(KopiujPlik("C:\\src.txt", "C:\\dst.txt"));
  EXPECT_EQ(Read("C:\\dst.txt"), "stary");
}

TEST_F(FileUtilsTest, KopiujPlikRaisesInputOutputErrors) {
  Write("C:\\src.txt", "dane");
  // The destination cannot be created: its folder is missing, or it is a folder.
  EXPECT_THROW(KopiujPlik("C:\\src.txt", "C:\\Brak\\dst.txt"), InOutError);
  fs::create_directories(machine_.Host("C:\\Folder"));
  EXPECT_THROW(KopiujPlik("C:\\src.txt", "C:\\Folder"), InOutError);

  // A source that opens but cannot be read.
  fs::create_symlink("/proc/self/mem", machine_.Host("C:\\nieczytelny.bin"));
  try {
    KopiujPlik("C:\\nieczytelny.bin", "C:\\dst.bin");
    ADD_FAILURE() << "no error raised";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.code(), EIO);
  }
}

TEST_F(FileUtilsTest, KopiujPlikRaisesWhenTheDiskTakesFewerBytesThanWereRead) {
  Write("C:\\src.bin", Bytes(3 * 4096));
  // A file size limit makes the file system store only part of a block, as
  // a full disk does.
  int code = 0;
  bool raised = false;
  {
    // The limit of 5096 bytes admits one full 4096-byte block and 1000 bytes of the next. Its own
    // scope destroys it before the expectations run, while code and raised are declared outside to
    // outlive it.
    testing_support::FileSizeLimit limit(4096 + 1000);
    try {
      KopiujPlik("C:\\src.bin", "C:\\dst.bin");
    } catch (const InOutError& e) {
      raised = true;
      code = e.code();
    }
  }
  EXPECT_TRUE(raised) << "a truncated copy passed for a whole one";
  EXPECT_EQ(code, EFBIG);
  // The partial destination stays on disk after the error, so a caller that catches it still finds
  // a 5096-byte file.
  EXPECT_EQ(fs::file_size(machine_.Host("C:\\dst.bin")), 4096u + 1000u);
}

TEST_F(FileUtilsTest, KatalogTymczasowyIsAnExistingFolderEndingWithASeparator) {
  std::string temp = KatalogTymczasowy();
  // Must stop the test when empty, because back() on an empty string is undefined.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(temp.rfind("C:\\Users\\", 0), 0u);
  EXPECT_TRUE(pf::DirectoryExists(temp));
}

}  // namespace
}  // namespace kestrova::base
