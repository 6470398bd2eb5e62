// The quote archive as the data server sends it: a ZIP archive held in
// memory, one entry per instrument, named after the instrument's number.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;
struct libdeflate_decompressor;

namespace kestrova::db {

/// The archive cannot be opened, or an entry cannot be read back whole
/// (bad compressed data, a CRC that does not match).
class ReceivedArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Receives the content of an entry piece by piece, in order.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  virtual void Take(const uint8_t* data, size_t size) = 0;
};

/// Entries whose stated sizes (packed and unpacked) are at most this are
/// inflated whole in memory; larger ones are read as a stream of pieces, so
/// memory stays bounded whatever an entry claims.
inline constexpr uint64_t kWholeEntryLimit = 4 * 1024 * 1024;

/// One ZIP archive in memory. An object is used by one thread at a time;
/// two objects over the same bytes may be read at once.
class ReceivedArchive {
 public:
  /// Opens the archive in BYTES, which must outlive this object.
  explicit ReceivedArchive(std::span<const uint8_t> bytes);
  ~ReceivedArchive();
  ReceivedArchive(const ReceivedArchive&) = delete;
  ReceivedArchive& operator=(const ReceivedArchive&) = delete;

  /// Number of entries, folders included.
  uint64_t EntryCount() const { return count_; }
  /// The stored name of entry I (UTF-8).
  std::string EntryName(uint64_t i) const;
  /// Hands the inflated content of entry I to SINK in order, in pieces of
  /// bounded size. Throws ReceivedArchiveError when the content is damaged
  /// (its CRC is checked once the whole entry has been read); what SINK
  /// took before is not taken back.
  void Read(uint64_t i, EntrySink& sink);
  /// Replaces CONTENT with the inflated content of entry I (all of it in
  /// memory: for small entries and checks).
  void Extract(uint64_t i, std::vector<uint8_t>& content);

 private:
  /// Inflates entry I whole with the fast inflater when its stated sizes
  /// allow; false (SINK untouched) when the entry must be streamed instead.
  bool ReadWhole(uint64_t i, EntrySink& sink);
  void ReadStream(uint64_t i, EntrySink& sink);

  zip* archive_ = nullptr;
  uint64_t count_ = 0;
  libdeflate_decompressor* inflater_ = nullptr;
  std::vector<uint8_t> packed_;    // the packed bytes of the entry inflated whole
  std::vector<uint8_t> unpacked_;  // its inflated content
  std::vector<uint8_t> piece_;     // one piece of a streamed entry
};

/// The entry name without everything up to and including its first "/", of
/// which at most 100 characters are kept ("Akcje/12345.txt" → "12345.txt").
std::string EntryFileName(const std::string& entryName);
/// FILE_NAME cut before its first "." ("12345.txt" → "12345").
std::string EntryNumberText(const std::string& fileName);
/// NUMBER_TEXT as a signed 32-bit number (leading blanks and a sign
/// allowed); 0 when it is not one.
int32_t InstrumentNumber(const std::string& numberText);

}  // namespace kestrova::db
