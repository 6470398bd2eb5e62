/*
 * Turns bytes in memory or a whole host file into an MD5 digest through OpenSSL's EVP interface.
 * The memory path makes one EVP_Digest call; the file path starts a context, feeds it block by
 * block and finishes it, and both end in the same hex conversion.
 */
#include "platform/md5.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/host_file.h"

namespace kestrova::platform {
namespace {

std::string ToHexUpper(const unsigned char* digest, unsigned length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    // The high four bits come first, so 0x2F gives "2F".
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 0x0F];
  }
  return out;
}

struct ContextDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

std::string Md5HexUpper(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return ToHexUpper(digest, length);
}

std::optional<std::string> Md5HexOfHostFile(const std::filesystem::path& hostPath) {
  std::error_code error;
  HostFile file = HostFile::OpenForRead(hostPath, error);
  if (!file.IsOpen()) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, ContextDeleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
  char buffer[65536];
  while (true) {
    const std::optional<size_t> got = file.Read(buffer, sizeof buffer, error);
    // No value means the read failed, zero bytes means the end; a failure must not yield the
    // digest of half a file.
    if (!got) return std::nullopt;
    if (*got == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer, *got);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return ToHexUpper(digest, length);
}

}  // namespace kestrova::platform
