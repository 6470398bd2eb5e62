// Plain questions and small jobs on the host's files and folders for the
// layers above the platform: whether a name exists and what it is, a name
// made absolute, a whole file read or written at once, folders made,
// listed and removed. The layers above the platform reach the host's file
// system only through here and the other headers of the platform (open
// files, replacements, attributes), never through the standard library's
// file system or the system's calls; the build checks it. Nothing here
// raises; every answer is in the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestrova::platform {

/// A path of the host's file system, as HostPath gives it for a Windows
/// path of the machine. The layers above the platform keep host paths in
/// this type and hand them back to the platform's calls.
using NativePath = std::filesystem::path;

/// PATH as UTF-8 text: for messages, and for the libraries that take a
/// file's name as UTF-8 text (the database engine, the ZIP library). Never
/// through the system's narrow code page, which cannot hold every name.
std::string PathText(const NativePath& path);

/// The host path named by the UTF-8 TEXT (what PathText gave).
NativePath PathFromText(std::string_view text);

/// True when PATH names an existing file or folder (a link counts by what
/// it points to).
bool PathExists(const std::filesystem::path& path);

/// PATH made absolute against the current folder; PATH itself when the
/// current folder cannot be told.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

/// NAME as it stands when it is empty or absolute; otherwise NAME taken
/// in the folder that holds FILE (a setting that names a file beside the
/// settings file it comes from).
std::string PathBesideFile(const std::filesystem::path& file, const std::string& name);

/// The whole content of the file PATH; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

/// At most the first COUNT bytes of the file PATH (fewer when it is
/// shorter); nullopt when it cannot be read.
std::optional<std::string> ReadFileStart(const std::filesystem::path& path, std::size_t count);

/// The bytes of the file PATH from OFFSET to its end (empty when it is not
/// that long); nullopt when it cannot be read.
std::optional<std::string> ReadFileFrom(const std::filesystem::path& path, std::uint64_t offset);

/// Appends BYTES to the end of the file PATH, making it when it does not
/// exist. False, with the system's error, when not every byte was written.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes,
                  std::error_code& error);

/// Removes the file (or empty folder) PATH. True when it is gone, also when
/// it was not there.
bool RemoveFile(const std::filesystem::path& path);

/// True when PATH names a folder (a link counts by what it points to).
bool IsDirectory(const std::filesystem::path& path);

/// True when PATH names a plain file (a link counts by what it points to).
bool IsRegularFile(const std::filesystem::path& path);

/// The size in bytes of the file PATH (a link counts by what it points to);
/// nullopt when it cannot be told.
std::optional<std::uintmax_t> FileSize(const std::filesystem::path& path);

/// Makes the folder PATH and every missing folder above it. True when PATH
/// is a folder afterwards, also when it was one before; else false, with
/// the system's error in ERROR.
bool EnsureDirectory(const std::filesystem::path& path, std::error_code& error);
/// As above, for a caller that needs no reason.
bool EnsureDirectory(const std::filesystem::path& path);

/// Makes the one folder PATH (its parent must exist) unless PATH already
/// names a folder. True when PATH is a folder afterwards.
bool EnsureOneDirectory(const std::filesystem::path& path);

/// Removes PATH when it is a plain file or a symbolic link (the link
/// itself, never what it points to, and also a read-only file); anything
/// else is left as it is. True when nothing of the kind is there afterwards.
bool RemoveFileOrLink(const std::filesystem::path& path);

/// Removes PATH and everything below it. A symbolic link is removed, never
/// followed; the folders below a folder PATH first get the owner's
/// permissions, so that a folder without them can be emptied too. False,
/// with the system's error, when something could not be removed.
bool RemoveTree(const std::filesystem::path& path, std::error_code& error);

/// The entries of the folder PATH ("." and ".." left out), each as PATH
/// joined with its name, in the order the system gives them; nullopt when
/// the folder cannot be read.
std::optional<std::vector<std::filesystem::path>> FolderEntries(const std::filesystem::path& path);

/// Replaces the whole content of the file PATH with BYTES, making it when
/// it does not exist (in place: a reader may see it half-written; the
/// writers that must never show that use ReplacementFile). False, with the
/// system's error, when not every byte was written.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                    std::error_code& error);

/// True when a writer of the host file PATH would follow a symbolic link:
/// PATH itself is one, or one of its folders from the machine's root down
/// is (outside the machine only PATH itself counts), or PATH leads out of
/// the machine through "..".
bool HostPathThroughLink(const std::filesystem::path& path);

}  // namespace kestrova::platform
