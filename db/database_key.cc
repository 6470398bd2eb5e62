/*
 * Both MD5Hex forms share one helper that turns a failure into empty text; key derivation uses the
 * silent form, so a failed key digest makes no beep.
 */
#include "db/database_key.h"

#include <exception>

#include "install/installation_settings.h"
#include "platform/facilities.h"
#include "platform/md5.h"
#include "platform/system_clock.h"
#include "platform/text_encoding.h"

namespace kestrova::db {
namespace {

constexpr std::size_t kDigestDigits = 32;

// Empty text when the digest cannot be made.
std::string Digest(std::string_view bytes) {
  try {
    std::string digest = platform::Md5HexUpper(bytes);
    // A result of any other length counts as a failure too.
    return digest.size() == kDigestDigits ? digest : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::string MD5Hex(std::string_view bytes) {
  std::string digest = Digest(bytes);
  if (digest.empty()) {
    // With no clock installed, only the empty result tells of the failure.
    if (platform::SystemClock* clock = platform::Os().clock) clock->Beep();
  }
  return digest;
}

namespace downloader {
std::string MD5Hex(std::string_view bytes) { return Digest(bytes); }
}  // namespace downloader

std::string KeyFromPassPhrase(std::string_view passPhrase) {
  // "ł" is two bytes in UTF-8 but one (B3) in Windows-1250, so skipping the conversion would
  // change the key.
  return downloader::MD5Hex(platform::Utf8ToCp1250(passPhrase));
}

std::string KluczBazy(const install::InstallationSettings& settings) {
  return KeyFromPassPhrase(settings.hasloBazy);
}

}  // namespace kestrova::db
