// Test support: the whole content of a host file read or written in one
// call, for tests that look at what the product wrote or prepare its input.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrova::testing_support {

/// The bytes of the host file PATH; empty when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& path);

/// Replaces the content of the host file PATH with BYTES.
void WriteHostFile(const std::filesystem::path& path, const std::string& bytes);

/// The names in the folder PATH, sorted; empty when it cannot be listed.
std::vector<std::string> FolderNames(const std::filesystem::path& path);

}  // namespace kestrova::testing_support
