// kvdata index, check and dump on any quote file. A quote file is at least
// its 172032-byte index, so the input describes one compactly: byte 0 gives
// the number of DaySlots (bits 0-2), the ExtendedGroup slot size (bit 7), a
// byte more than the layout (bit 4), a byte less (bit 5, with bit 3 another
// 8000 less); byte 1 how many index entries follow (42 bytes each); then the
// start of the index (the rest of it zero) and the start of the slots (the
// rest zero). The readers may end with any exit code, never otherwise.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db/quote_file_layout.h"
#include "tools/kvdata/commands.h"

namespace {

namespace db = kestrova::db;

// The file lives in memory (/dev/shm) where there is one: the readers map
// it, and a disk file would make every input cost a write-back.
const std::string& FilePath() {
  static const std::string path =
      std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
      "/quote_readers_fuzzer." + std::to_string(::getpid()) + ".db";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t control = data[0];
  const db::RecordKind kind =
      (control & 0x80) != 0 ? db::RecordKind::Extended : db::RecordKind::Ordinary;
  const uint32_t slots = control & 7;
  const size_t indexPart = std::min<size_t>(data[1] * 42u, size - 2);
  const size_t layoutSize = db::QuoteFileSize(kind, slots);
  const size_t slotPart = std::min(size - 2 - indexPart, layoutSize - db::kArchiveIndexSize);
  size_t fileSize = layoutSize + ((control & 0x10) != 0 ? 1 : 0);
  if ((control & 0x20) != 0) fileSize -= 1 + (control & 0x08) * 1000;

  // The file keeps its pages from input to input: it is set to its length,
  // the pages it lacks are allocated at once (a read of a hole in a mapped
  // memory file would allocate them one fault at a time), and only the
  // bytes the previous input wrote are zeroed again. It reads as zeros
  // everywhere but the two given parts.
  static const int fd = ::open(FilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  static std::vector<std::pair<size_t, size_t>> written;  // offset, length
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(fileSize)) != 0) std::abort();
  if (fileSize > 0 && ::posix_fallocate(fd, 0, static_cast<off_t>(fileSize)) != 0) std::abort();
  static const std::vector<uint8_t> zeros(db::kArchiveIndexSize +
                                          8 * db::DaySlotSize(db::RecordKind::Extended));
  auto put = [&](const uint8_t* bytes, size_t length, size_t offset) {
    if (offset >= fileSize) return;
    length = std::min(length, fileSize - offset);
    if (::pwrite(fd, bytes, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length)) {
      std::abort();
    }
  };
  for (const auto& [offset, length] : written) put(zeros.data(), length, offset);
  written = {{0, indexPart}, {db::kArchiveIndexSize, slotPart}};
  put(data + 2, indexPart, 0);
  put(data + 2 + indexPart, slotPart, db::kArchiveIndexSize);
  uint8_t firstBytes[4] = {};
  std::copy(data + 2, data + 2 + std::min<size_t>(indexPart, 4), firstBytes);

  std::ostringstream sink;
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
  std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
  namespace tools = kestrova::tools;
  tools::KvdataIndex({FilePath()});
  tools::KvdataCheck({FilePath()});
  const int32_t first = static_cast<int32_t>(db::LoadLe32(firstBytes));
  tools::KvdataDump({FilePath(), std::to_string(first)});
  tools::KvdataDump({FilePath(), "1"});
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
  return 0;
}
