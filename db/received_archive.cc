#include "db/received_archive.h"

#include <libdeflate.h>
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

/// Piece in which a streamed entry is inflated.
constexpr size_t kPiece = 64 * 1024;

/// Collects a whole entry in memory.
class VectorSink : public EntrySink {
 public:
  explicit VectorSink(std::vector<uint8_t>& out) : out_(out) {}
  void Take(const uint8_t* data, size_t size) override {
    out_.insert(out_.end(), data, data + size);
  }

 private:
  std::vector<uint8_t>& out_;
};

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
  if (inflater_ != nullptr) libdeflate_free_decompressor(inflater_);
  if (archive_ != nullptr) zip_discard(archive_);
}

std::string ReceivedArchive::EntryName(uint64_t i) const {
  const char* name = zip_get_name(archive_, i, ZIP_FL_ENC_GUESS);
  if (name == nullptr) throw ReceivedArchiveError(zip_strerror(archive_));
  return name;
}

void ReceivedArchive::Read(uint64_t i, EntrySink& sink) {
  if (!ReadWhole(i, sink)) ReadStream(i, sink);
}

void ReceivedArchive::Extract(uint64_t i, std::vector<uint8_t>& content) {
  content.clear();
  VectorSink sink(content);
  try {
    Read(i, sink);
  } catch (const ReceivedArchiveError&) {
    content.clear();
    throw;
  }
}

bool ReceivedArchive::ReadWhole(uint64_t i, EntrySink& sink) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, i, 0, &st) != 0) return false;
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                   ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
  if ((st.valid & kNeeded) != kNeeded || st.comp_method != ZIP_CM_DEFLATE ||
      st.encryption_method != ZIP_EM_NONE || st.size > kWholeEntryLimit ||
      st.comp_size > kWholeEntryLimit) {
    return false;
  }
  if (inflater_ == nullptr) {
    inflater_ = libdeflate_alloc_decompressor();
    if (inflater_ == nullptr) return false;
  }
  zip_file_t* file = zip_fopen_index(archive_, i, ZIP_FL_COMPRESSED);
  if (file == nullptr) return false;
  packed_.resize(static_cast<size_t>(st.comp_size));
  size_t used = 0;
  while (used < packed_.size()) {
    zip_int64_t n = zip_fread(file, packed_.data() + used, packed_.size() - used);
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  zip_fclose(file);
  if (used != packed_.size()) return false;
  unpacked_.resize(static_cast<size_t>(st.size));
  // The content must inflate to exactly the stated size and match the
  // stated CRC; anything else goes the streamed way, which decides what is
  // damaged exactly as before.
  if (libdeflate_deflate_decompress(inflater_, packed_.data(), packed_.size(), unpacked_.data(),
                                    unpacked_.size(), nullptr) != LIBDEFLATE_SUCCESS ||
      libdeflate_crc32(0, unpacked_.data(), unpacked_.size()) != st.crc) {
    return false;
  }
  sink.Take(unpacked_.data(), unpacked_.size());
  return true;
}

void ReceivedArchive::ReadStream(uint64_t i, EntrySink& sink) {
  zip_file_t* file = zip_fopen_index(archive_, i, 0);
  if (file == nullptr) throw ReceivedArchiveError(zip_strerror(archive_));
  // Read until the end of the entry has been seen: libzip compares the CRC
  // only then. The size the archive states plays no part: memory stays one
  // piece whatever an entry claims or holds.
  piece_.resize(kPiece);
  for (;;) {
    zip_int64_t n = zip_fread(file, piece_.data(), piece_.size());
    if (n < 0) {
      std::string text = zip_file_strerror(file);
      zip_fclose(file);
      throw ReceivedArchiveError(text);
    }
    if (n == 0) break;
    sink.Take(piece_.data(), static_cast<size_t>(n));
  }
  int closed = zip_fclose(file);
  if (closed != 0) throw ReceivedArchiveError(LibzipErrorText(closed));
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
