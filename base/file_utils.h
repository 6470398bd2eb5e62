// The small file and folder routines the installation steps, the
// uninstaller, the component download and the downloader thread share. All
// paths are Windows paths of the machine. None keeps state between calls.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrova::base {

/// An input/output error of KopiujPlik (open, create, read, write, close),
/// raised to the caller, who decides what it ends.
class InOutError : public std::runtime_error {
 public:
  InOutError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  /// The host's error number.
  int code() const { return code_; }

 private:
  int code_;
};

/// Deletes the folder base + rel (joined as they are: base ends with "\")
/// with everything in it. Read-only and hidden files are deleted too; a
/// symbolic link is deleted itself, never what it points to. Whatever
/// cannot be deleted is left and the walk goes on; nothing is reported.
void UsunKatalog(const std::string& base, const std::string& rel);

/// Gives every entry directly in DIR (no closing "\") the attribute archive
/// alone, clearing read-only, hidden and system; plain subfolders (attribute
/// exactly "directory") are left, and no subfolder is entered. Failures are
/// ignored.
void UstawAtrybutArchiwum(const std::string& dir);

/// Replaces DST with a copy of SRC through one 4096-byte buffer. DST is
/// deleted first; a missing SRC then ends the copy without error, and a DST
/// that could not be deleted is left as it was. Raises InOutError when a
/// file cannot be opened, created, read or written, including a write that
/// stores fewer bytes than were read (a full disk).
void KopiujPlik(const std::string& src, const std::string& dst);

/// The system temporary folder as GetTempPathW gives it (ends with "\").
std::string KatalogTymczasowy();

}  // namespace kestrova::base
