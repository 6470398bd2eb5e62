// The floor under `kvdata build`: what the build cannot do without, done
// with libdeflate alone and nothing of the product.
//
//   quote_floor ARCHIVE [WORKERS]               inflate every entry
//   quote_floor ARCHIVE WORKERS RECORD OUT      and write OUT as data.db is
//
// The first form maps ARCHIVE and inflates every deflated entry into a
// buffer of its own size, WORKERS threads (default 2) taking the entries in
// turn as the build's workers do; nothing is looked at. The second also
// writes a file of the quote file's layout for records of RECORD bytes in
// the file (4 or 20): the space reserved at its final size, each entry's
// DaySlot written whole at its place (the inflated bytes at its start, the
// rest zero), the index at offset 0, the file flushed and renamed to OUT,
// as the build leaves it but without placing any record by its day.
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kIndexSize = 172032;
constexpr uint64_t kDaysPerSlot = 14610;

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

struct Entry {
  const uint8_t* packed;
  size_t packedSize, size;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "quote_floor: %s\n", what);
  std::exit(1);
}

// The deflated entries of the ZIP archive in BYTES, from its central
// directory (no ZIP64: the benchmark's archives are small).
std::vector<Entry> Entries(const uint8_t* bytes, size_t size) {
  size_t end = size >= 22 ? size - 22 : 0;
  while (end > 0 && Le32(bytes + end) != 0x06054b50) --end;
  if (Le32(bytes + end) != 0x06054b50) Fail("no end of central directory");
  const uint32_t count = Le16(bytes + end + 10);
  size_t at = Le32(bytes + end + 16);
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* c = bytes + at;
    if (at + 46 > size || Le32(c) != 0x02014b50) Fail("bad central directory");
    const uint32_t method = Le16(c + 10);
    const size_t packedSize = Le32(c + 20), fullSize = Le32(c + 24);
    const size_t local = Le32(c + 42);
    const uint8_t* l = bytes + local;
    const size_t data = local + 30 + Le16(l + 26) + Le16(l + 28);
    if (method != 8 || data + packedSize > size) Fail("an entry is not deflated");
    entries.push_back({bytes + data, packedSize, fullSize});
    at += 46 + Le16(c + 28) + Le16(c + 30) + Le16(c + 32);
  }
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: quote_floor ARCHIVE [WORKERS [RECORD OUT]]\n");
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || ::fstat(in, &st) != 0) Fail("cannot open the archive");
  const size_t size = static_cast<size_t>(st.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0);
  if (mapped == MAP_FAILED) Fail("cannot map the archive");
  const std::vector<Entry> entries = Entries(static_cast<const uint8_t*>(mapped), size);
  const unsigned workers = argc >= 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
  if (workers < 1) Fail("no workers");

  const bool write = argc == 5;
  const uint64_t slot = write ? kDaysPerSlot * std::strtoull(argv[3], nullptr, 10) : 0;
  const std::string temporary = write ? std::string(argv[4]) + ".floor-tmp" : std::string();
  int out = -1;
  if (write) {
    out = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (out < 0) Fail("cannot make the file");
    const uint64_t length = kIndexSize + entries.size() * slot;
    if (::posix_fallocate(out, 0, static_cast<off_t>(length)) != 0) Fail("no space");
  }

  auto work = [&](unsigned first) {
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::vector<uint8_t> content, slotImage(slot, 0);
    for (size_t i = first; i < entries.size(); i += workers) {
      const Entry& e = entries[i];
      content.resize(e.size);
      if (libdeflate_deflate_decompress(inflater, e.packed, e.packedSize, content.data(),
                                        content.size(), nullptr) != LIBDEFLATE_SUCCESS) {
        Fail("an entry does not inflate");
      }
      if (write) {
        const size_t part = std::min<size_t>(content.size(), slotImage.size());
        std::memcpy(slotImage.data(), content.data(), part);
        const off_t at = static_cast<off_t>(kIndexSize + i * slot);
        if (::pwrite(out, slotImage.data(), slotImage.size(), at) !=
            static_cast<ssize_t>(slotImage.size())) {
          Fail("write failed");
        }
        std::memset(slotImage.data(), 0, part);
      }
    }
    libdeflate_free_decompressor(inflater);
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(work, w);
    work(0);
  }
  if (write) {
    std::vector<uint8_t> index(kIndexSize, 0);
    if (::pwrite(out, index.data(), index.size(), 0) != static_cast<ssize_t>(index.size()) ||
        ::fdatasync(out) != 0 || ::close(out) != 0 || ::rename(temporary.c_str(), argv[4]) != 0) {
      Fail("cannot finish the file");
    }
  }
  return 0;
}
