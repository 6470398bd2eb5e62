// Plain questions and small jobs on the host's files and folders for the
// layers above the platform: whether a name exists, a name made absolute,
// a whole file read at once, a file removed. Nothing here raises; every
// answer is in the result.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrova::platform {

/// True when PATH names an existing file or folder (a link counts by what
/// it points to).
bool PathExists(const std::filesystem::path& path);

/// PATH made absolute against the current folder; PATH itself when the
/// current folder cannot be told.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

/// The whole content of the file PATH; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

/// At most the first COUNT bytes of the file PATH (fewer when it is
/// shorter); nullopt when it cannot be read.
std::optional<std::string> ReadFileStart(const std::filesystem::path& path, std::size_t count);

/// Appends BYTES to the end of the file PATH, making it when it does not
/// exist. False, with the system's error, when not every byte was written.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes,
                  std::error_code& error);

/// Removes the file (or empty folder) PATH. True when it is gone, also when
/// it was not there.
bool RemoveFile(const std::filesystem::path& path);

/// True when a writer of the host file PATH would follow a symbolic link:
/// PATH itself is one, or one of its folders from the machine's root down
/// is (outside the machine only PATH itself counts), or PATH leads out of
/// the machine through "..".
bool HostPathThroughLink(const std::filesystem::path& path);

}  // namespace kestrova::platform
