// Unpacking a component archive into its target directory, as the wizard's
// extractor does with "directories created, stored paths restored, existing
// files replaced". No entry is written outside the target directory, and a
// file keeps the Unix permission bits its entry carries, so that a program
// it brings stays runnable.
#pragma once

#include <string>
#include <string_view>

namespace kestrova::net {

/// True when the stored NAME stays below the folder it is unpacked into:
/// not empty, not absolute, no drive letter, no "." or ".." component.
bool IsSafeEntryName(std::string_view name);

/// Unpacks every entry of the archive ARCHIVE (bytes) into TARGET_DIR (a
/// Windows path ending with "\"), each file streamed into its replacement
/// (memory stays bounded whatever size an entry claims) and replaced whole.
/// No file gets write access for others; a link or other special entry is
/// refused. Raises std::runtime_error for a damaged archive or entry, an
/// entry named outside the target or refused, or a file that cannot be
/// written; nothing of the failed entry is left, the files written before
/// stay.
void UnpackComponent(std::string_view archive, const std::string& targetDir);

}  // namespace kestrova::net
