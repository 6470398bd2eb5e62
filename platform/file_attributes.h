// Windows file attributes and the file and folder operations the setup's
// utilities use, on Windows paths of the machine.
//
// Read-only is the missing owner write permission of a file (a folder keeps
// it with the other flags); hidden, system and archive are kept in the
// extended attribute "user.DOSATTRIB" as a hexadecimal text ("0x22"), the
// form Samba and Wine read. Where the file system has no extended attributes
// only read-only is kept. A symbolic link is an entry of its own: it is
// listed, read and deleted as a file and never followed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {

inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrSystem = 0x04;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
/// A symbolic link (FILE_ATTRIBUTE_REPARSE_POINT); it never has the
/// directory flag, whatever it points to.
inline constexpr uint32_t kAttrReparsePoint = 0x400;
/// What FileGetAttr answers for a missing file.
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

/// The attributes of the file or folder; nullopt when it does not exist. A
/// file that never had its attributes set reads as archive, as a new file
/// does on Windows.
std::optional<uint32_t> GetFileAttr(std::string_view windowsPath);

/// Sets read-only, hidden, system and archive to exactly ATTRIBUTES (the
/// directory flag is the entry's own and is ignored). False when the entry
/// does not exist or its permissions cannot be changed.
bool SetFileAttr(std::string_view windowsPath, uint32_t attributes);

struct DirEntry {
  std::string name;  // as stored on disk
  uint32_t attributes = 0;
};

/// Every entry of the folder, hidden and system ones included, as
/// FindFirst/FindNext over "*.*" give them but without "." and "..";
/// nullopt when the folder cannot be read.
std::optional<std::vector<DirEntry>> ListDirectory(std::string_view windowsDir);

/// DeleteFileW: removes a file or a symbolic link (never what it points to).
/// Fails on a folder and on a read-only file, as on Windows.
bool DeleteFileW(std::string_view windowsPath);

/// RemoveDir: removes an empty folder.
bool RemoveDir(std::string_view windowsPath);

/// CreateDir: creates one folder (its parent must exist).
bool CreateDir(std::string_view windowsPath);

/// MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH:
/// renames the file FROM to TO in one step, replacing a file TO, and flushes
/// both folders so the move survives a power cut. False when FROM is missing
/// or a folder, or when the two lie on different volumes (nothing is copied).
bool MoveFileReplacing(std::string_view from, std::string_view to);

/// True when the path names a file (a symbolic link counts as a file).
bool FileExists(std::string_view windowsPath);

/// True when the path names a folder.
bool DirectoryExists(std::string_view windowsPath);

/// True when the path names a plain file: neither a folder nor a symbolic
/// link (nor a device or pipe).
bool PlainFileExists(std::string_view windowsPath);

/// True when a part of the path that exists, from the machine's root down,
/// is a symbolic link (a write there lands wherever the link points), or
/// when the path leaves the machine.
bool PathThroughLink(std::string_view windowsPath);

}  // namespace kestrova::platform
