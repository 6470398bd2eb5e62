// The safe replacement on Windows: the new file is made exclusively beside
// the target (never through a reparse point), flushed with FlushFileBuffers
// and moved over the target with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH), which returns only when the move is on disk.
#include "platform/replace_file.h"

#include <atomic>
#include <charconv>
#include <string>
#include <utility>

#include "platform/win32/file_handles.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

// Temporary files are named TARGET_NAME + ".tmp-" + process id + "-" + a
// number, so a later writer can tell whose they are and whether that writer
// still runs.
constexpr std::string_view kTemporaryMark = ".tmp-";

std::atomic<unsigned> g_replacementCounter{0};

// The process id a temporary file's name carries; 0 when NAME is not one of
// TARGET_NAME's temporary files.
DWORD WriterOf(std::string_view name, std::string_view targetName) {
  if (name.size() <= targetName.size() + kTemporaryMark.size()) return 0;
  if (name.substr(0, targetName.size()) != targetName) return 0;
  std::string_view rest = name.substr(targetName.size());
  if (rest.substr(0, kTemporaryMark.size()) != kTemporaryMark) return 0;
  rest.remove_prefix(kTemporaryMark.size());
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  DWORD pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (ec != std::errc() || end != rest.data() + dash || pid == 0) return 0;
  for (char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return pid;
}

// True when the process PID runs (or cannot be asked about: then it is
// counted as running, and its files are kept).
bool ProcessRuns(DWORD pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return runs;
}

// Removes the file at PATH itself (never through a link), read-only or not.
void RemoveOwnFile(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || win32::IsFolder(attributes)) return;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  ::DeleteFileW(path.c_str());
}

// Moves FROM over TO. A program that reads TO for a moment (a virus
// scanner, the indexer) makes the move fail with a sharing error: it is
// tried again for a while before it counts as failed.
bool MoveOver(const fs::path& from, const fs::path& to) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD code = ::GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 20) {
      ::SetLastError(code);
      return false;
    }
    ::Sleep(50);
  }
}

}  // namespace

bool IsReplacementName(std::string_view name, std::string_view targetName) {
  return WriterOf(name, targetName) != 0;
}

void RemoveStaleReplacements(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(L".") : target.parent_path();
  const std::string targetName = win32::PathUtf8(target.filename());
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW((folder / (target.filename().native() + L".tmp-*")).c_str(),
                                     FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const DWORD writer = WriterOf(win32::Narrow(found.cFileName), targetName);
    if (writer == 0 || writer == ::GetCurrentProcessId() || ProcessRuns(writer)) continue;
    if (win32::IsFolder(found.dwFileAttributes) && !win32::IsReparsePoint(found.dwFileAttributes))
      continue;
    const fs::path stale = folder / found.cFileName;
    if (win32::IsReparsePoint(found.dwFileAttributes) && win32::IsFolder(found.dwFileAttributes)) {
      ::RemoveDirectoryW(stale.c_str());  // the link, never what it leads to
    } else {
      RemoveOwnFile(stale);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

ReplacementFile::ReplacementFile() = default;
ReplacementFile::~ReplacementFile() { Discard(); }

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::move(other.file_)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
    file_ = std::move(other.file_);
  }
  return *this;
}

bool ReplacementFile::Begin(const fs::path& target, unsigned mode, std::error_code& error,
                            bool keepMode) {
  Discard();
  target_ = target;
  RemoveStaleReplacements(target);
  // A file that is replaced keeps its read-only flag (the one permission
  // Windows keeps); a new one takes MODE's.
  const DWORD existing = ::GetFileAttributesW(target.c_str());
  const bool keeping = keepMode && existing != INVALID_FILE_ATTRIBUTES;
  if (keeping) mode = (existing & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = target;
    candidate += win32::Wide(std::string(kTemporaryMark) + std::to_string(::GetCurrentProcessId()) +
                             "-" + std::to_string(++g_replacementCounter));
    // Made writable: the bits of MODE are given at the commit.
    file_ = HostFile::CreateExclusiveReadWrite(candidate, mode | 0200, error);
    if (file_.IsOpen()) {
      temporary_ = candidate;
      if ((mode & 0200) == 0 && !file_.SetMode(mode, error)) {
        Discard();
        return false;
      }
      return true;
    }
    if (error != std::errc::file_exists) return false;
  }
  return false;
}

bool ReplacementFile::Commit(std::error_code& error) {
  if (temporary_.empty()) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  if (file_.IsOpen()) {
    if (!file_.DataSync(error) || !file_.Close(error)) {
      Discard();
      return false;
    }
  }
  // A read-only target refuses to be replaced: its flag goes for the move
  // (and comes back when the move fails).
  const DWORD old = ::GetFileAttributesW(target_.c_str());
  const bool readOnly =
      old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) && !win32::IsFolder(old);
  if (readOnly) {
    ::SetFileAttributesW(target_.c_str(), old & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if (!MoveOver(temporary_, target_)) {
    error = win32::LastError();
    if (readOnly) ::SetFileAttributesW(target_.c_str(), old);
    Discard();
    return false;
  }
  temporary_.clear();
  error.clear();
  return true;
}

void ReplacementFile::Discard() {
  if (file_.IsOpen()) {
    std::error_code ignored;
    file_.Close(ignored);
  }
  if (!temporary_.empty()) {
    RemoveOwnFile(temporary_);
    temporary_.clear();
  }
}

// The rename over an old file frees it here as the host does it; no second
// name is kept, so there is nothing to wait for.
void WaitForSetAsideRemovals() {}

bool ReplaceFileWith(const fs::path& target, std::string_view bytes, std::error_code& error,
                     unsigned mode) {
  ReplacementFile replacement;
  if (!replacement.Begin(target, mode, error)) return false;
  if (!replacement.File().WriteAll(bytes.data(), bytes.size(), error)) return false;
  return replacement.Commit(error);
}

}  // namespace kestrova::platform
