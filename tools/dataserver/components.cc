/*
 * Packs each given file alone into a ZIP archive in the work folder and keeps the names and MD5
 * sums of both, from which the file list is written. All the work happens in the constructor, one
 * file after another: check, name, pack, hash. Afterwards the object only answers lookups from the
 * list it built.
 */
#include "tools/dataserver/components.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>

#include "platform/md5.h"

namespace kestrova::tools {
namespace {

// 8,388,608 bytes; a file of exactly this size is still compressed.
constexpr std::uintmax_t kStoreAbove = 8u << 20;
// The file-type bits of a regular file in a Unix mode.
constexpr zip_uint32_t kRegularFile = 0100000;

// Once zip_file_add succeeds the archive owns the source, so only the failure before that frees it
// by hand. libzip reads the file and writes the archive in zip_close, which leaves the archive
// open when it fails; zip_discard then releases it.
void Pack(const std::filesystem::path& file, const std::filesystem::path& archivePath) {
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create " + archivePath.string());
  zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
  zip_int64_t index =
      source ? zip_file_add(archive, file.filename().c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0) {
    if (source) zip_source_free(source);
    zip_discard(archive);
    throw std::runtime_error("cannot pack " + file.string());
  }
  // A regular file with its permission bits, as Unix archivers record it.
  const auto perms = static_cast<zip_uint32_t>(std::filesystem::status(file).permissions()) & 07777;
  // The Unix mode sits in the upper 16 bits of the attributes: permissions 0755 make 0100755, that
  // is 0x81ED, recorded as 0x81ED0000.
  if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       (kRegularFile | perms) << 16) != 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot record the mode of " + file.string());
  }
  if (std::filesystem::file_size(file) > kStoreAbove) {
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot write " + archivePath.string());
  }
}

}  // namespace

std::vector<std::filesystem::path> Components::FilesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // A directory iterator gives no fixed order; sorting keeps the order of the rows stable.
  std::sort(files.begin(), files.end());
  return files;
}

Components::Components(const std::filesystem::path& folder, const std::filesystem::path& workDir)
    : Components(FilesOf(folder), workDir) {}

Components::Components(const std::vector<std::filesystem::path>& files,
                       const std::filesystem::path& workDir) {
  std::filesystem::create_directories(workDir);
  for (const auto& file : files) {
    if (!std::filesystem::is_regular_file(file)) {
      throw std::runtime_error("no such file: " + file.string());
    }
    Component c;
    c.fileName = file.filename().string();
    // Checked before packing, since a second file of the same name would overwrite the first one's
    // archive.
    for (const Component& other : all_) {
      if (other.fileName == c.fileName) throw std::runtime_error("published twice: " + c.fileName);
    }
    // "tool.exe" becomes "tool_exe.zip": the only "." left is the one before "zip", which ByStem
    // relies on.
    std::string stem = c.fileName;
    std::replace(stem.begin(), stem.end(), '.', '_');
    c.archiveName = stem + ".zip";
    c.archivePath = workDir / c.archiveName;
    Pack(file, c.archivePath);
    auto fileMd5 = platform::Md5HexOfHostFile(file.string());
    // The archive's sum can be taken only now that Pack has closed it.
    auto archiveMd5 = platform::Md5HexOfHostFile(c.archivePath.string());
    if (!fileMd5 || !archiveMd5) throw std::runtime_error("cannot read " + file.string());
    c.fileMd5 = *fileMd5;
    c.archiveMd5 = *archiveMd5;
    all_.push_back(std::move(c));
  }
}

// "tool_exe" finds "tool_exe.zip"; the case of letters counts. The pointer leads into the object's
// own list and is valid only as long as that list; null means no match.
const Component* Components::ByStem(const std::string& stem) const {
  for (const auto& c : all_) {
    if (c.archiveName.substr(0, c.archiveName.find('.')) == stem) return &c;
  }
  return nullptr;
}

std::string Components::FileListRows() const {
  std::string rows;
  for (const auto& c : all_) {
    rows += c.fileName + ";" + c.fileMd5 + ";" + c.archiveName + ";" + c.archiveMd5 + ";\n\r";
  }
  return rows;
}

}  // namespace kestrova::tools
