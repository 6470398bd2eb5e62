// MD5 digests (RFC 1321) as the data server and the settings key use them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::platform {

/// The MD5 digest of the bytes as 32 upper-case hexadecimal digits.
std::string Md5HexUpper(std::string_view bytes);

/// The MD5 digest of a host file, read in blocks; nullopt when it cannot be read.
std::optional<std::string> Md5HexOfHostFile(const std::filesystem::path& hostPath);

}  // namespace kestrova::platform
