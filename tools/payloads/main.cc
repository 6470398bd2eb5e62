// kvpayload: makes the setup's payloads at build time.
//
//   kvpayload agreement-text SOURCE OUT   the agreement as Windows-1250 text, CR LF
//   kvpayload agreement-html SOURCE OUT   the agreement as an HTML fragment
//   kvpayload database SCRIPT OUT         a new SQLite file from an SQL script
//   kvpayload zip ENTRY FILE OUT          a ZIP archive with FILE deflated as ENTRY
#include <sqlite3.h>
#include <zip.h>

#include <iostream>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "tools/payloads/agreement_markup.h"

namespace {

bool Write(const kestrova::platform::NativePath& path, std::string_view bytes) {
  std::error_code error;
  if (!kestrova::platform::ReplaceFileWith(path, bytes, error)) {
    std::cerr << "kvpayload: cannot write " << path << ": " << error.message() << "\n";
    return false;
  }
  return true;
}

// The database is built in a work file beside OUT, then put in place whole.
int MakeDatabase(const kestrova::platform::NativePath& script,
                 const kestrova::platform::NativePath& out) {
  std::optional<std::string> sql = kestrova::platform::ReadWholeFile(script);
  if (!sql) {
    std::cerr << "kvpayload: cannot read " << script << "\n";
    return 1;
  }
  kestrova::platform::NativePath work = out;
  work += ".build";
  kestrova::platform::RemoveFile(work);
  sqlite3* db = nullptr;
  int rc = sqlite3_open(work.c_str(), &db);
  char* message = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql->c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::cerr << "kvpayload: " << script << ": " << (message ? message : sqlite3_errmsg(db))
              << "\n";
    sqlite3_free(message);
    sqlite3_close(db);
    kestrova::platform::RemoveFile(work);
    return 1;
  }
  sqlite3_close(db);
  std::optional<std::string> bytes = kestrova::platform::ReadWholeFile(work);
  kestrova::platform::RemoveFile(work);
  return bytes && Write(out, *bytes) ? 0 : 1;
}

// A plain file's type in the mode a Unix archiver stores (the upper half of
// an entry's external attributes).
constexpr unsigned kStoredPlainFile = 0100000;

// The entry's date and time, 2000-01-01 00:00, given in the archive's own
// form. A time given as seconds would be turned into the local time of the
// build's time zone, and the same sources would make other bytes elsewhere.
constexpr zip_uint16_t kStoredDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kStoredTime = 0;

int MakeZip(const std::string& entry, const kestrova::platform::NativePath& file,
            const kestrova::platform::NativePath& out) {
  std::optional<std::string> content = kestrova::platform::ReadWholeFile(file);
  if (!content) {
    std::cerr << "kvpayload: cannot read " << file << "\n";
    return 1;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archiveSource = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive =
      archiveSource ? zip_open_from_source(archiveSource, ZIP_TRUNCATE, &error) : nullptr;
  if (!archive) {
    std::cerr << "kvpayload: " << zip_error_strerror(&error) << "\n";
    if (archiveSource) zip_source_free(archiveSource);
    return 1;
  }
  zip_source_keep(archiveSource);
  zip_source_t* data = zip_source_buffer(archive, content->data(), content->size(), 0);
  zip_int64_t index = data ? zip_file_add(archive, entry.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
  bool ok =
      index >= 0 &&
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) == 0 &&
      // The program's permission bits travel with it, so it is
      // executable once unpacked.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(kStoredPlainFile | 0755) << 16) ==
          0 &&
      zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), kStoredTime, kStoredDate,
                           0) == 0;
  if (!ok || zip_close(archive) != 0) {
    std::cerr << "kvpayload: cannot make the archive: " << zip_strerror(archive) << "\n";
    if (index < 0 && data) zip_source_free(data);
    zip_discard(archive);
    zip_source_free(archiveSource);
    return 1;
  }
  std::string bytes;
  zip_stat_t info;
  if (zip_source_stat(archiveSource, &info) == 0 && zip_source_open(archiveSource) == 0) {
    bytes.resize(info.size);
    zip_int64_t got = zip_source_read(archiveSource, bytes.data(), info.size);
    zip_source_close(archiveSource);
    if (got != static_cast<zip_int64_t>(info.size)) bytes.clear();
  }
  zip_source_free(archiveSource);
  if (bytes.empty()) {
    std::cerr << "kvpayload: cannot read the archive back\n";
    return 1;
  }
  return Write(out, bytes) ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: kvpayload agreement-text|agreement-html SOURCE OUT\n"
               "       kvpayload database SCRIPT OUT\n"
               "       kvpayload zip ENTRY FILE OUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  std::string command = argv[1];
  if (command == "agreement-text" || command == "agreement-html") {
    std::optional<std::string> source = kestrova::platform::ReadWholeFile(argv[2]);
    if (!source) {
      std::cerr << "kvpayload: cannot read " << argv[2] << "\n";
      return 1;
    }
    if (command == "agreement-html") {
      return Write(argv[3], kestrova::payloads::AgreementHtml(*source)) ? 0 : 1;
    }
    std::optional<std::string> text = kestrova::payloads::AgreementText(*source);
    if (!text) {
      std::cerr << "kvpayload: " << argv[2] << " has a character Windows-1250 lacks\n";
      return 1;
    }
    return Write(argv[3], *text) ? 0 : 1;
  }
  if (command == "database") return MakeDatabase(argv[2], argv[3]);
  if (command == "zip" && argc == 5) return MakeZip(argv[2], argv[3], argv[4]);
  return Usage();
}
