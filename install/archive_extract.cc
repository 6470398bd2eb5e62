/*
 * Unpacks a ZIP archive held in memory, one entry after another. Each name is checked and split,
 * its folders are created, its stored mode is turned into permission bits, and its content is read
 * whole before the output file is begun. The name check has to come before any path is built,
 * because the later steps do not look for ".." themselves. A failed entry makes the result false
 * but does not stop the entries after it.
 */
#include "install/archive_extract.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "platform/file_attributes.h"
#include "platform/machine.h"
#include "platform/replace_file.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;

struct ArchiveCloser {
  // Discarding closes the archive without writing changes and also releases the source it took
  // over at opening.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Creates the folders of RELATIVE (entry components but the last) below DIR.
bool MakeFolders(const std::string& dir, const std::vector<std::string>& parts, size_t count) {
  std::string path = dir;
  for (size_t i = 0; i < count; ++i) {
    // Skipped parts add nothing to the path: "a//./b.txt" splits into "a", "", "." and "b.txt",
    // and only "a\" is created.
    if (parts[i].empty() || parts[i] == ".") continue;
    path += parts[i] + "\\";
    if (!pf::DirectoryExists(path) && !pf::CreateDir(path)) return false;
  }
  return true;
}

std::optional<unsigned> EntryMode(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
    // With the attributes at 0 no type and no bits are stored, so the entry gets the default mode
    // instead of being refused.
    system = ZIP_OPSYS_DEFAULT;
  }
  return UnpackedFileMode(system, attributes);
}

bool ExtractEntry(zip_t* archive, zip_uint64_t index, const std::string& targetDir) {
  const char* rawName = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
  if (!rawName) return false;
  std::string name = rawName;
  if (!EntryStaysInside(name)) return false;
  std::vector<std::string> parts = EntryNameParts(name);
  // "docs/" splits into "docs" and "", so every part but the last is a folder to create and no
  // file follows.
  bool isFolder = parts.back().empty();
  if (!MakeFolders(targetDir, parts, parts.size() - 1)) return false;
  if (isFolder) return true;

  const std::optional<unsigned> mode = EntryMode(archive, index);
  if (!mode) return false;
  zip_stat_t info;
  if (zip_stat_index(archive, index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) return false;
  std::string content(info.size, '\0');
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return false;
  zip_int64_t got = info.size ? zip_fread(file, content.data(), info.size) : 0;
  zip_fclose(file);
  // A short or failed read ends here, before an existing file of that name is touched.
  if (got != static_cast<zip_int64_t>(info.size)) return false;

  std::string windowsPath = targetDir;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == ".") continue;
    windowsPath += parts[i];
    if (i + 1 < parts.size()) windowsPath += "\\";
  }
  // The stored mode wins over the one of a file being replaced, so a
  // program unpacked over an old copy is executable.
  std::error_code error;
  pf::ReplacementFile output;
  // The order matters: Commit is reached only once the whole content has been written.
  return output.Begin(pf::HostPath(windowsPath), *mode, error, false) &&
         output.File().WriteAll(content.data(), content.size(), error) && output.Commit(error);
}

// The fields of a Unix archiver's stored mode (the upper half of an entry's
// external attributes): the file type, a plain file, and write access for
// others.
constexpr unsigned kStoredTypeMask = 0170000;
constexpr unsigned kStoredPlainFile = 0100000;
constexpr unsigned kStoredOthersWrite = 0002;

}  // namespace

std::optional<unsigned> UnpackedFileMode(uint8_t system, uint32_t attributes) {
  constexpr unsigned kPlainFile = pf::HostFile::kDefaultMode & ~kStoredOthersWrite;
  if (system != ZIP_OPSYS_UNIX) return kPlainFile;
  // For example, attributes 0x81B60000 give 0100666: a plain file whose bits become 0664. A link's
  // type, 0120000, is refused below.
  const unsigned stored = attributes >> 16;
  const unsigned type = stored & kStoredTypeMask;
  // No type stored: the bits alone, as some archivers write them.
  if (type != 0 && type != kStoredPlainFile) return std::nullopt;
  const unsigned bits = stored & 0777 & ~kStoredOthersWrite;
  return bits != 0 ? bits : kPlainFile;
}

std::vector<std::string> EntryNameParts(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // Pushed even when empty, so the result has at least one part and ExtractEntry may call back()
  // on it.
  parts.push_back(part);
  return parts;
}

bool EntryStaysInside(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;  // a drive or a stream name
  for (const std::string& part : EntryNameParts(name)) {
    // Whole parts are compared, so "a..b" passes while "a\..\b" is refused.
    if (part == "..") return false;
  }
  return true;
}

bool ExtractArchive(std::string_view zipBytes, const std::string& targetDir) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the bytes with the caller; they must stay valid until the archive is discarded on
  // return.
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  if (!source) return false;
  Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    // A failed open does not take over the source, so it is freed here; after a successful one the
    // archive owns it.
    zip_source_free(source);
    return false;
  }
  bool all = true;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (!ExtractEntry(archive.get(), static_cast<zip_uint64_t>(i), targetDir)) all = false;
  }
  return all;
}

}  // namespace kestrova::install
