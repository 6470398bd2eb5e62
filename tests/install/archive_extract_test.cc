// Unpacking an archive held in memory: stored folders restored, existing
// files replaced, permission bits kept, and no entry written outside the
// target folder whatever its stored name says.
#include "install/archive_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_machine.h"

namespace kestrova::install {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;
using testing_support::ScratchMachine;

// One file to be stored; the name goes into the archive as it stands, even when it points outside
// the target.
struct Entry {
  std::string name;
  std::string content;
  unsigned mode = 0644;
};

// A ZIP archive with the entries as given, names unchecked.
std::string MakeZip(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // zip_close gives up the archive's hold on the buffer. The extra reference keeps the finished
  // bytes readable until zip_source_free below.
  zip_source_keep(buffer);
  for (const Entry& e : entries) {
    // The content is not copied, so ENTRIES has to stay alive until zip_close has read it.
    zip_source_t* data = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
    zip_int64_t index = zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_RAW);
    // Unix attributes keep the file mode in the upper 16 bits: a regular file with 0755 is octal
    // 100755, hex 81ED, stored as 81ED0000.
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(S_IFREG | e.mode) << 16);
  }
  // The archive is written to the buffer only here, so its size and bytes can be taken only
  // afterwards.
  zip_close(archive);
  zip_stat_t info;
  zip_source_stat(buffer, &info);
  std::string bytes(info.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), info.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

TEST(ExtractArchiveTest, RestoresFoldersReplacesFilesAndKeepsTheModes) {
  ScratchMachine machine;
  fs::create_directories(machine.Host("C:\\Kestrova"));
  // Older content under the same name, so that the extraction has to replace a file and not just
  // add one.
  testing_support::WriteHostFile(machine.Host("C:\\Kestrova\\AktKVSRV.exe"), "stary");
  std::string zip =
      MakeZip({{"AktKVSRV.exe", "nowy program", 0755}, {"pomoc/opis.txt", "opis", 0644}});
  EXPECT_TRUE(ExtractArchive(zip, "C:\\Kestrova\\"));
  EXPECT_EQ(ReadHostFile(machine.Host("C:\\Kestrova\\AktKVSRV.exe")), "nowy program");
  EXPECT_EQ(ReadHostFile(machine.Host("C:\\Kestrova\\pomoc\\opis.txt")), "opis");
  auto perms = fs::status(machine.Host("C:\\Kestrova\\AktKVSRV.exe")).permissions();
  // The entry was stored with 0755; writing the content alone would normally leave the program
  // without its execute bit.
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(ExtractArchive("to nie jest archiwum", "C:\\Kestrova\\"));
}

TEST(ExtractArchiveTest, NoEntryIsWrittenOutsideTheTarget) {
  ScratchMachine machine;
  // The target lies two levels deep, so a climbing name would still land on the scratch drive,
  // where the scan below finds it: "a/../../poza2.txt" would end up in C:\Kestrova.
  fs::create_directories(machine.Host("C:\\Kestrova\\Program"));
  std::string zip = MakeZip({{"../poza.txt", "x"},
                             {"a/../../poza2.txt", "x"},
                             {"..\\poza3.txt", "x"},
                             {"/etc/poza4.txt", "x"},
                             {"C:\\poza5.txt", "x"},
                             {"C:poza6.txt", "x"},
                             {"dobry.txt", "ok"}});
  // Refused entries make the result false but do not stop the run: the good entry comes last and
  // is still written.
  EXPECT_FALSE(ExtractArchive(zip, "C:\\Kestrova\\Program\\"));
  EXPECT_EQ(ReadHostFile(machine.Host("C:\\Kestrova\\Program\\dobry.txt")), "ok");
  // Nothing but the good entry anywhere on the machine's drive.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(machine.Root())) {
    // Only .txt files count, as all the entries end so; other files on the machine do not disturb
    // the comparison.
    if (entry.is_regular_file() && entry.path().extension() == ".txt") {
      files.push_back(entry.path().filename().string());
    }
  }
  EXPECT_EQ(files, std::vector<std::string>{"dobry.txt"});
  // Both slashes separate parts, a drive letter is refused even without a slash after it, and so
  // is an empty name.
  for (const char* name : {"../x", "a/../../x", "..\\x", "/x", "\\x", "C:\\x", "C:x", ""}) {
    EXPECT_FALSE(EntryStaysInside(name)) << name;
  }
  // Dots matter only when a whole part is "..": "..x" and "a..b" are ordinary names, and "." stays
  // in the same folder.
  for (const char* name : {"x", "a/b/x", "a\\b", "a/./b", "..x", "a..b/c"}) {
    EXPECT_TRUE(EntryStaysInside(name)) << name;
  }
}

}  // namespace
}  // namespace kestrova::install
