// The quote build from a received archive: the first byte chooses the
// record kind (odd: an ExtendedGroup), the rest is the archive as the data
// server would send it. Whatever it holds, the build ends with a result;
// when it reports success the file has exactly the size the layout gives
// for the entries it built and carries the mark, and the index it left in
// memory is the file's own.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "db/quote_file_builder.h"
#include "db/quote_file_layout.h"
#include "logs/worker_log.h"

namespace {

namespace db = kestrova::db;

int OutputFile() {
  static int fd = ::memfd_create("quote_build_fuzzer", MFD_CLOEXEC);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const db::RecordKind kind =
      (data[0] & 1) != 0 ? db::RecordKind::Extended : db::RecordKind::Ordinary;
  std::span<const uint8_t> archive(data + 1, size - 1);
  const int fd = OutputFile();
  if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();

  kestrova::logs::WorkerLog silent(nullptr, false, false);
  db::ArchiveIndex image;
  const bool built = db::BuildQuoteFile(fd, "UpdatesFuzz", kind, archive, image, silent);
  const off_t length = ::lseek(fd, 0, SEEK_END);
  if (!built) return 0;
  if (length < static_cast<off_t>(db::kArchiveIndexSize) ||
      (length - db::kArchiveIndexSize) % db::DaySlotSize(kind) != 0) {
    std::abort();
  }
  if (image.Mark() != db::kMarkValue) std::abort();
  std::vector<uint8_t> index(db::kArchiveIndexSize);
  if (::pread(fd, index.data(), index.size(), 0) != static_cast<ssize_t>(index.size()))
    std::abort();
  if (std::memcmp(index.data(), image.Bytes(), index.size()) != 0) std::abort();
  return 0;
}
