// Secrets kept protected for the machine, as Windows' CryptProtectData with
// the machine scope (CRYPTPROTECT_LOCAL_MACHINE) keeps them: every program of
// this machine can unprotect what another protected, a copy taken to another
// machine cannot, and a changed byte is detected rather than read as another
// secret.
//
// On Windows the system does it: CryptProtectData with the machine scope,
// PURPOSE as its optional entropy.
//
// On the emulated machine the machine's secret is a random 256-bit key held
// outside every drive (<root>/protect/machine.key, readable by its owner
// only), made by the first protection. The data is sealed with AES-256-GCM
// (OpenSSL) under that key, with a new random nonce each time; the purpose
// given is authenticated with it, as CryptProtectData's optional entropy is,
// so a blob protected for one purpose does not open for another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::platform {

/// SECRET protected for the current machine and PURPOSE: opaque bytes, safe
/// to store anywhere. Nullopt when the machine's secret can neither be read
/// nor made.
std::optional<std::string> ProtectForMachine(std::string_view secret, std::string_view purpose);

/// The secret of PROTECTED_BYTES, protected by ProtectForMachine on this
/// machine for PURPOSE. Nullopt when the bytes were changed, were protected
/// on another machine or for another purpose, or the machine holds no secret.
std::optional<std::string> UnprotectForMachine(std::string_view protectedBytes,
                                               std::string_view purpose);

}  // namespace kestrova::platform
