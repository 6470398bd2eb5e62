#include "tools/dataserver/zip_bomb.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace kestrova::tools {
namespace {

constexpr uLong kMebibyte = 1u << 20;

// One MiB of zeros as raw deflate data that ends on a full flush: pieces of
// it follow one another as one valid stream, none refers back past its own
// start.
std::string DeflatedMebibyte(bool last) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::vector<unsigned char> zeros(last ? 0 : kMebibyte, 0);
  std::vector<unsigned char> out(64 * 1024);
  z.next_in = zeros.data();
  z.avail_in = static_cast<uInt>(zeros.size());
  std::string deflated;
  int rc = Z_OK;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    deflated.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
  } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
  deflateEnd(&z);
  return deflated;
}

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

}  // namespace

std::string ZipBomb(const std::string& name, uint32_t mebibytes) {
  if (mebibytes >= 4096) throw std::runtime_error("a ZIP bomb below 4 GiB only");
  const std::string piece = DeflatedMebibyte(false);
  const std::string end = DeflatedMebibyte(true);
  const std::vector<unsigned char> zeros(kMebibyte, 0);
  const uLong pieceCrc = crc32(0, zeros.data(), kMebibyte);
  uLong crc = crc32(0, nullptr, 0);
  for (uint32_t i = 0; i < mebibytes; ++i) crc = crc32_combine(crc, pieceCrc, kMebibyte);
  const uint32_t size = mebibytes * static_cast<uint32_t>(kMebibyte);
  const uint32_t packed = static_cast<uint32_t>(piece.size() * mebibytes + end.size());
  const uint32_t dosTime = 0, dosDate = (44u << 9) | (6u << 5) | 28u;  // 2024-06-28

  std::string zip;
  Put32(zip, 0x04034b50);
  Put16(zip, 20);
  Put16(zip, 0);
  Put16(zip, 8);
  Put16(zip, dosTime);
  Put16(zip, dosDate);
  Put32(zip, static_cast<uint32_t>(crc));
  Put32(zip, packed);
  Put32(zip, size);
  Put16(zip, static_cast<uint32_t>(name.size()));
  Put16(zip, 0);
  zip += name;
  zip.reserve(zip.size() + packed + 128 + name.size());
  for (uint32_t i = 0; i < mebibytes; ++i) zip += piece;
  zip += end;
  const uint32_t directory = static_cast<uint32_t>(zip.size());
  Put32(zip, 0x02014b50);
  Put16(zip, 20);
  Put16(zip, 20);
  Put16(zip, 0);
  Put16(zip, 8);
  Put16(zip, dosTime);
  Put16(zip, dosDate);
  Put32(zip, static_cast<uint32_t>(crc));
  Put32(zip, packed);
  Put32(zip, size);
  Put16(zip, static_cast<uint32_t>(name.size()));
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, 0);
  Put32(zip, 0);
  Put32(zip, 0);
  zip += name;
  const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directory;
  Put32(zip, 0x06054b50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, 1);
  Put16(zip, 1);
  Put32(zip, directorySize);
  Put32(zip, directory);
  Put16(zip, 0);
  return zip;
}

}  // namespace kestrova::tools
