// The quote archive as the data server sends it: a ZIP archive held in
// memory, one entry per instrument, named after the instrument's number.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct zip;

namespace kestrova::db {

/// The archive cannot be opened, or an entry cannot be read back whole
/// (bad compressed data, a CRC that does not match).
class ReceivedArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  /// Replaces CONTENT with the inflated content of entry I; the CRC is
  /// checked once the whole entry has been read.
  void Extract(uint64_t i, std::vector<uint8_t>& content) const;

 private:
  zip* archive_ = nullptr;
  uint64_t count_ = 0;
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
