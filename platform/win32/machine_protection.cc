// Secrets protected for the machine by the system itself: CryptProtectData
// with the machine scope, the purpose given as the additional entropy, so a
// blob protected for one purpose does not open for another.
#include "platform/machine_protection.h"

#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

DATA_BLOB BlobOf(std::string_view bytes) {
  DATA_BLOB blob;
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

std::string TakeBlob(DATA_BLOB& blob) {
  std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
  ::SecureZeroMemory(blob.pbData, blob.cbData);
  ::LocalFree(blob.pbData);
  return bytes;
}

}  // namespace

std::optional<std::string> ProtectForMachine(std::string_view secret, std::string_view purpose) {
  DATA_BLOB in = BlobOf(secret);
  DATA_BLOB entropy = BlobOf(purpose);
  DATA_BLOB out{};
  if (!::CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr,
                          CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  return TakeBlob(out);
}

std::optional<std::string> UnprotectForMachine(std::string_view protectedBytes,
                                               std::string_view purpose) {
  DATA_BLOB in = BlobOf(protectedBytes);
  DATA_BLOB entropy = BlobOf(purpose);
  DATA_BLOB out{};
  if (!::CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
    return std::nullopt;
  }
  return TakeBlob(out);
}

}  // namespace kestrova::platform
