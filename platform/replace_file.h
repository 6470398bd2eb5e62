// The one way a file of the machine is replaced: a new file is written
// beside it under a name of its own, flushed, and renamed over the old one,
// so that every reader sees either the whole old file or the whole new one,
// also after a crash or a power cut. Every writer of the setup (registry
// hives, quote files, the settings database's key change, service state,
// payloads, logs) goes through here.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/host_file.h"

namespace kestrova::platform {

/// A new file that takes the place of TARGET only when committed. The file
/// is made new and exclusively in TARGET's folder (a name no other writer
/// uses, never through a symbolic link), so nothing planted there can
/// redirect the write. Until Commit succeeds, TARGET is untouched; a
/// replacement that is not committed removes its file when it ends.
class ReplacementFile {
 public:
  ReplacementFile();
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Starts the replacement of TARGET (a host path) with a new, empty file
  /// opened for reading and writing, with the permission bits MODE less the
  /// creation mask (or exactly those of the existing TARGET when KEEP_MODE is
  /// set and TARGET exists). Stale
  /// temporary files of writers that died are removed first. False, with
  /// the system's error, when the file cannot be made.
  bool Begin(const std::filesystem::path& target, unsigned mode, std::error_code& error,
             bool keepMode = true);

  bool IsOpen() const { return file_.IsOpen(); }
  /// The open new file; writes, mappings and sizes go through it.
  HostFile& File() { return file_; }
  /// The new file's own name, for a writer that must open it by name (the
  /// database engine); it exists and is empty after Begin.
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  const std::filesystem::path& Target() const { return target_; }

  /// Flushes the new file's content, renames it over TARGET, closes it and
  /// flushes the folder. On any failure the new file is removed, TARGET is
  /// as it was, and ERROR tells why. An old TARGET of 8 MB or more is kept
  /// under a temporary name across the rename and that name is removed on
  /// a thread afterwards (WaitForSetAsideRemovals), so that dropping the old
  /// file's cached pages and freeing its blocks is not on the writer's path
  /// (nor, when the program ends meanwhile, on the way to its end).
  bool Commit(std::error_code& error);
  /// Removes the new file now; TARGET stays as it was.
  void Discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  HostFile file_;
};

/// Replaces TARGET (a host path) with exactly BYTES through a
/// ReplacementFile. False, with TARGET as it was, on any failure.
bool ReplaceFileWith(const std::filesystem::path& target, std::string_view bytes,
                     std::error_code& error, unsigned mode = HostFile::kDefaultMode);

/// Waits until the old files that replacements kept under a second name
/// have lost it (they are removed on a thread after each Commit, and at the
/// latest when the program ends).
void WaitForSetAsideRemovals();

/// Removes the temporary files that writers of TARGET left when they died.
/// A writer holds its file from its creation to its commit or removal, so a
/// file no writer holds goes even when another process now has the id of
/// the one that wrote it. Files of live writers are kept; so is a file of an
/// earlier version's writer (which holds nothing) while a process has the
/// id its name carries, and an old file kept under a second name across a
/// rename (named as such a file) while its replacement's process runs.
void RemoveStaleReplacements(const std::filesystem::path& target);

/// True when NAME is the name of a temporary file of a replacement of a file
/// named TARGET_NAME (any writer).
bool IsReplacementName(std::string_view name, std::string_view targetName);

}  // namespace kestrova::platform
