#include "db/received_archive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

namespace kestrova::db {

namespace {

std::string LibzipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

/// Chunk in which entries are inflated; the size stated in the archive is
/// only a hint, so a false one cannot make us reserve gigabytes up front.
constexpr size_t kChunk = 64 * 1024;
constexpr uint64_t kLargestSizeHint = 64 * 1024 * 1024;

}  // namespace

ReceivedArchive::ReceivedArchive(std::span<const uint8_t> bytes) {
  // libzip takes an empty buffer for an empty archive; an empty reply is no
  // archive, and must not turn into a quote file without instruments.
  if (bytes.empty()) throw ReceivedArchiveError(LibzipErrorText(ZIP_ER_NOZIP));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ReceivedArchiveError(text);
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive_ == nullptr) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_source_free(source);
    throw ReceivedArchiveError(text);
  }
  zip_error_fini(&error);
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  count_ = count > 0 ? static_cast<uint64_t>(count) : 0;
}

ReceivedArchive::~ReceivedArchive() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::string ReceivedArchive::EntryName(uint64_t i) const {
  const char* name = zip_get_name(archive_, i, ZIP_FL_ENC_GUESS);
  if (name == nullptr) throw ReceivedArchiveError(zip_strerror(archive_));
  return name;
}

void ReceivedArchive::Extract(uint64_t i, std::vector<uint8_t>& content) const {
  content.clear();
  zip_stat_t st;
  zip_stat_init(&st);
  size_t expected = 0;
  if (zip_stat_index(archive_, i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) {
    expected = static_cast<size_t>(std::min<uint64_t>(st.size, kLargestSizeHint));
  }
  zip_file_t* file = zip_fopen_index(archive_, i, 0);
  if (file == nullptr) throw ReceivedArchiveError(zip_strerror(archive_));
  // Read until the end of the entry has been seen: libzip compares the CRC
  // only then, so a read that merely fills the stated size is not enough.
  // One byte beyond the stated size lets the last read see the end.
  content.resize(expected + 1);
  size_t used = 0;
  for (;;) {
    if (used == content.size()) content.resize(used + kChunk);
    zip_int64_t n = zip_fread(file, content.data() + used, content.size() - used);
    if (n < 0) {
      std::string text = zip_file_strerror(file);
      zip_fclose(file);
      content.clear();
      throw ReceivedArchiveError(text);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  content.resize(used);
  int closed = zip_fclose(file);
  if (closed != 0) {
    content.clear();
    throw ReceivedArchiveError(LibzipErrorText(closed));
  }
}

std::string EntryFileName(const std::string& entryName) {
  size_t slash = entryName.find('/');
  std::string rest = slash == std::string::npos ? entryName : entryName.substr(slash + 1);
  // At most 100 characters: count UTF-8 lead bytes, never cut a character.
  size_t characters = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) {
      if (characters == 100) return rest.substr(0, i);
      ++characters;
    }
  }
  return rest;
}

std::string EntryNumberText(const std::string& fileName) {
  return fileName.substr(0, fileName.find('.'));
}

int32_t InstrumentNumber(const std::string& numberText) {
  size_t i = numberText.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  const char* first = numberText.data() + i;
  const char* last = numberText.data() + numberText.size();
  if (*first == '+') ++first;  // from_chars takes "-" but not "+"
  if (first == last || (*first == '-' && first != numberText.data() + i)) return 0;
  int32_t value = 0;
  auto [end, err] = std::from_chars(first, last, value);
  if (err != std::errc() || end != last) return 0;
  return value;
}

}  // namespace kestrova::db
