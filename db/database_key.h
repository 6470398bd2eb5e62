// MD5Hex in the two threads' forms, and the key of the optional settings.db
// encryption (KluczBazy). Neither the pass phrase nor the key is ever logged
// or stored.
#pragma once

#include <string>
#include <string_view>

#include "install/installation_settings.h"

namespace kestrova::db {

/// The interface thread's MD5Hex: the MD5 digest of BYTES as 32 upper-case
/// hexadecimal digits. When the digest cannot be made it sounds the system
/// beep and returns empty text.
std::string MD5Hex(std::string_view bytes);

namespace downloader {
/// The downloader's MD5Hex: as the interface thread's, silent on failure.
std::string MD5Hex(std::string_view bytes);
}  // namespace downloader

/// The database key of PASS_PHRASE (UTF-8; digested as Windows-1250 text):
/// its MD5Hex. Empty when the digest cannot be made.
std::string KeyFromPassPhrase(std::string_view passPhrase);

/// KluczBazy: the key of the installation's pass phrase HasloBazy of SETTINGS.
std::string KluczBazy(const install::InstallationSettings& settings);

}  // namespace kestrova::db
