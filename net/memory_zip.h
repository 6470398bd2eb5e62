// A ZIP archive read straight from memory (a reply held in a buffer): the
// zipped index reply and the quote archive are opened this way, without a
// temporary file.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

typedef struct zip zip_t;

namespace kestrova::net {

/// A damaged archive or entry.
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MemoryZip {
 public:
  /// BYTES must outlive the object. Raises ZipError when they are no archive.
  explicit MemoryZip(std::string_view bytes);
  ~MemoryZip();
  MemoryZip(const MemoryZip&) = delete;
  MemoryZip& operator=(const MemoryZip&) = delete;

  int64_t Count() const;
  /// The stored name of entry INDEX, folders included.
  std::string Name(int64_t index) const;
  /// The content of entry INDEX, unpacked. Raises ZipError, also when the
  /// content would be longer than MAX_SIZE bytes (0: no bound); memory then
  /// stays within the bound whatever size the entry claims.
  std::string Read(int64_t index, int64_t maxSize = 0) const;
  /// Hands the content of entry INDEX, unpacked, to SINK piece by piece
  /// (64 KiB at most at a time), so memory stays bounded whatever size the
  /// entry claims. Raises ZipError for a damaged entry (also when its
  /// checksum fails at the end); what SINK raises passes through.
  void ReadInto(int64_t index, const std::function<void(const char*, size_t)>& sink) const;
  /// The system that made entry INDEX and its external attributes (for a
  /// Unix entry the whole mode in the upper 16 bits); false when unknown.
  bool ExternalAttributes(int64_t index, uint8_t& system, uint32_t& attributes) const;
  /// The Unix permission bits entry INDEX carries (an archive made on Unix),
  /// or 0 when it carries none.
  unsigned UnixMode(int64_t index) const;

 private:
  /// CONTENT is entry INDEX inflated whole in memory when its stated sizes
  /// are small and within MAX_SIZE, it inflates to them and its CRC
  /// matches; false (CONTENT untouched) otherwise.
  bool ReadWhole(int64_t index, int64_t maxSize, std::string& content) const;

  zip_t* archive_ = nullptr;
};

/// The content of the archive's first entry. Raises ZipError, also for an
/// archive without entries and for an entry longer than MAX_SIZE bytes
/// (0: no bound).
std::string FirstEntry(std::string_view zipBytes, int64_t maxSize = 0);

}  // namespace kestrova::net
