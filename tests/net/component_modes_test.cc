// The demo data server publishing single program files (as the demo
// publishes build/bin's programs): every component archive holds its file
// with the file's Unix mode, so that a program unpacked from it can run.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dataserver_process.h"
#include "platform/md5.h"

namespace kestrova::net {
namespace {

namespace fs = std::filesystem;
using testing::DataServerProcess;
using testing::TempDir;

// The archive's own account of its single entry. The test compares all four fields, and system
// matters beside mode because the attribute bits are read as a Unix mode only when the entry says
// it was made on Unix.
struct PackedEntry {
  std::string name;
  std::string content;
  zip_uint8_t system = 0;
  unsigned mode = 0;  // the whole Unix mode, file type included
};

// An archive that cannot be opened records a failure and gives an empty entry, so the caller's
// comparisons fail as well instead of working on a null handle.
PackedEntry OnlyEntry(const fs::path& archivePath) {
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(archive, nullptr) << archivePath;
  PackedEntry entry;
  if (!archive) return entry;
  EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
  // The name is copied into the entry while the archive is open, because libzip owns the text it
  // returns.
  entry.name = zip_get_name(archive, 0, 0);
  zip_uint32_t attributes = 0;
  zip_file_get_external_attributes(archive, 0, 0, &entry.system, &attributes);
  // A zip made on Unix keeps the mode in the upper 16 bits of the external attributes: 0100755 is
  // stored as 0x81ED0000, and the shift gives back 0x81ED.
  entry.mode = attributes >> 16;
  zip_stat_t stat;
  zip_stat_index(archive, 0, 0, &stat);
  entry.content.resize(stat.size);
  zip_file_t* file = zip_fopen_index(archive, 0, 0);
  zip_fread(file, entry.content.data(), stat.size);
  zip_fclose(file);
  zip_close(archive);
  return entry;
}

TEST(ComponentModesTest, ArchivesOfSingleFilesCarryEachFilesUnixMode) {
  TempDir files;
  TempDir work;
  struct Case {
    const char* name;
    const char* content;
    fs::perms perms;
  };
  // The three modes differ, so a server that gave one fixed mode to every archive would fail.
  const Case cases[] = {
      {"Aktualizator.exe", "#!/bin/sh\necho aktualizator\n", fs::perms(0755)},
      {"Kestro.exe", "#!/bin/sh\necho kestro\n", fs::perms(0750)},
      {"Licencja.txt", "Licencja programu", fs::perms(0644)},
  };
  std::vector<std::string> args = {"--work", work.Path().string()};
  for (const Case& c : cases) {
    const fs::path file = files.Path() / c.name;
    std::ofstream(file, std::ios::binary) << c.content;
    // Replacing the permissions sets them exactly, whatever the creation mask left on the new
    // file.
    fs::permissions(file, c.perms, fs::perm_options::replace);
    args.push_back("--component");
    args.push_back(file.string());
  }
  DataServerProcess server(args);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stem = c.name;
    // The archive takes the file's name with each dot turned into an underscore: Licencja.txt
    // becomes Licencja_txt.zip.
    std::replace(stem.begin(), stem.end(), '.', '_');
    const PackedEntry entry = OnlyEntry(work.Path() / (stem + ".zip"));
    EXPECT_EQ(entry.name, c.name);
    EXPECT_EQ(entry.content, c.content);
    EXPECT_EQ(entry.system, ZIP_OPSYS_UNIX);
    // 0100000 is the type bit of a regular file, so permissions 0750 are expected as 0100750.
    EXPECT_EQ(entry.mode, 0100000u | static_cast<unsigned>(c.perms));
  }
}

TEST(ComponentModesTest, AFolderAndSingleFilesArePublishedTogether) {
  TempDir folder;
  TempDir extra;
  TempDir work;
  std::ofstream(folder.Path() / "Licencja.txt") << "Licencja";
  std::ofstream(extra.Path() / "Kestro.exe") << "program";
  DataServerProcess server({"--work", work.Path().string(), "--components", folder.Path().string(),
                            "--component", (extra.Path() / "Kestro.exe").string()});
  EXPECT_TRUE(fs::exists(work.Path() / "Licencja_txt.zip"));
  EXPECT_TRUE(fs::exists(work.Path() / "Kestro_exe.zip"));
}

}  // namespace
}  // namespace kestrova::net
