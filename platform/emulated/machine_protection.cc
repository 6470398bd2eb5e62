#include "platform/machine_protection.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/host_file.h"
#include "platform/machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kKeySize = 32;    // AES-256
constexpr size_t kNonceSize = 12;  // the GCM nonce
constexpr size_t kTagSize = 16;    // the GCM tag
// The blob's first bytes: what it is and the layout's version. They are
// authenticated with the purpose.
constexpr std::string_view kHeader{"KVMP\x01", 5};

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// The key's bytes, wiped when they are no longer needed.
class Key {
 public:
  explicit Key(std::string bytes) : bytes_(std::move(bytes)) {}
  ~Key() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  const unsigned char* Data() const {
    return reinterpret_cast<const unsigned char*>(bytes_.data());
  }

 private:
  std::string bytes_;
};

fs::path KeyFolder() { return Machine::Current().Root() / "protect"; }
fs::path KeyFile() { return KeyFolder() / "machine.key"; }

// The machine's key: a plain file of exactly kKeySize bytes, never read
// through a link.
std::unique_ptr<Key> ReadKey() {
  std::error_code error;
  HostFile file = HostFile::OpenRegularForRead(KeyFile(), error);
  if (!file.IsOpen()) return nullptr;
  std::string bytes(kKeySize + 1, '\0');
  size_t have = 0;
  while (have < bytes.size()) {
    std::optional<size_t> got = file.Read(bytes.data() + have, bytes.size() - have, error);
    if (!got) {
      OPENSSL_cleanse(bytes.data(), bytes.size());
      return nullptr;
    }
    if (*got == 0) break;
    have += *got;
  }
  if (have != kKeySize) {
    // A key of another length was damaged; it is never replaced, since what
    // it protected would be lost with it.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return nullptr;
  }
  bytes.resize(kKeySize);
  return std::make_unique<Key>(std::move(bytes));
}

// Makes the machine's key when it has none. The new key is written whole
// under a name of its own and then linked to the key's name, which fails
// when the name is taken: of programs making the key at once, one wins and
// every one of them goes on with the winner's key.
std::unique_ptr<Key> ReadOrMakeKey() {
  if (std::unique_ptr<Key> key = ReadKey()) return key;
  std::error_code error;
  fs::create_directories(Machine::Current().Root(), error);
  if (::mkdir(KeyFolder().c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
  std::string bytes(kKeySize, '\0');
  std::string suffix(8, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), kKeySize) != 1 ||
      RAND_bytes(reinterpret_cast<unsigned char*>(suffix.data()), suffix.size()) != 1) {
    return nullptr;
  }
  Key guard(bytes);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  std::string name = "machine.key.new.";
  for (unsigned char c : suffix) {
    constexpr char kDigits[] = "0123456789abcdef";
    name += kDigits[c >> 4];
    name += kDigits[c & 15];
  }
  const fs::path temporary = KeyFolder() / name;
  HostFile file = HostFile::CreateExclusive(temporary, 0600, error);
  if (!file.IsOpen()) return nullptr;
  const bool written = file.SetMode(0600, error) && file.WriteAll(guard.Data(), kKeySize, error) &&
                       file.Sync(error) && file.Close(error);
  if (written && ::link(temporary.c_str(), KeyFile().c_str()) != 0 && errno != EEXIST) {
    ::unlink(temporary.c_str());
    return nullptr;
  }
  ::unlink(temporary.c_str());
  SyncDirectory(KeyFolder());
  return written ? ReadKey() : nullptr;
}

std::string AssociatedData(std::string_view purpose) {
  std::string data(kHeader);
  data += purpose;
  return data;
}

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

std::optional<std::string> ProtectForMachine(std::string_view secret, std::string_view purpose) {
  std::unique_ptr<Key> key = ReadOrMakeKey();
  if (!key) return std::nullopt;
  std::string blob(kHeader);
  blob.resize(kHeader.size() + kNonceSize + secret.size() + kTagSize);
  unsigned char* nonce = reinterpret_cast<unsigned char*>(blob.data()) + kHeader.size();
  unsigned char* sealed = nonce + kNonceSize;
  if (RAND_bytes(nonce, kNonceSize) != 1) return std::nullopt;
  Cipher ctx(EVP_CIPHER_CTX_new());
  const std::string aad = AssociatedData(purpose);
  int length = 0;
  int tail = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key->Data(), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, Bytes(aad), static_cast<int>(aad.size())) !=
          1 ||
      EVP_EncryptUpdate(ctx.get(), sealed, &length, Bytes(secret),
                        static_cast<int>(secret.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), sealed + length, &tail) != 1 ||
      static_cast<size_t>(length + tail) != secret.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, sealed + secret.size()) != 1) {
    return std::nullopt;
  }
  return blob;
}

std::optional<std::string> UnprotectForMachine(std::string_view protectedBytes,
                                               std::string_view purpose) {
  if (protectedBytes.size() < kHeader.size() + kNonceSize + kTagSize ||
      protectedBytes.substr(0, kHeader.size()) != kHeader) {
    return std::nullopt;
  }
  std::unique_ptr<Key> key = ReadKey();
  if (!key) return std::nullopt;
  const unsigned char* nonce = Bytes(protectedBytes) + kHeader.size();
  const unsigned char* sealed = nonce + kNonceSize;
  const size_t size = protectedBytes.size() - kHeader.size() - kNonceSize - kTagSize;
  // The tag is handed to OpenSSL as writable memory.
  std::string tag(protectedBytes.substr(protectedBytes.size() - kTagSize));
  std::string secret(size, '\0');
  Cipher ctx(EVP_CIPHER_CTX_new());
  const std::string aad = AssociatedData(purpose);
  int length = 0;
  int tail = 0;
  const bool opened =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key->Data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, Bytes(aad), static_cast<int>(aad.size())) ==
          1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &length, sealed,
                        static_cast<int>(size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()) + length,
                          &tail) == 1 &&
      static_cast<size_t>(length + tail) == size;
  if (!opened) {
    // A failed tag check leaves what was decrypted so far: it is not given out.
    OPENSSL_cleanse(secret.data(), secret.size());
    return std::nullopt;
  }
  return secret;
}

}  // namespace kestrova::platform
