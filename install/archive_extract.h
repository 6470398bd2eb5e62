// Unpacking a ZIP archive held in memory into a folder of the machine, as
// the setup unpacks the updater service archive. No entry is ever written
// outside the target folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::install {

/// Writes every file entry of the archive ZIPBYTES below TARGETDIR (a
/// Windows folder path ending with "\"), restoring the stored folders and
/// creating them; an existing file of the same name is replaced. An entry
/// whose name is absolute, names a drive or climbs out with ".." is not
/// written. The Unix permission bits stored with an entry are kept (as
/// UnpackedFileMode gives them), so a program stays executable; a link
/// entry is not written. False when the archive cannot be read or an
/// entry could not be written; what was written stays.
bool ExtractArchive(std::string_view zipBytes, const std::string& targetDir);

/// The permission bits a file unpacked from an entry gets (before the
/// creation mask), from the entry's stored SYSTEM and external ATTRIBUTES:
/// the stored bits of a Unix entry without write access for others and
/// without set-id bits, 0666 when none are stored; nullopt for an entry
/// that is no plain file (a link, a device), which is never unpacked.
std::optional<unsigned> UnpackedFileMode(uint8_t system, uint32_t attributes);

/// The components of an archive entry's name, split at "/" and "\"; a
/// trailing separator gives a last empty component (a folder entry).
std::vector<std::string> EntryNameParts(std::string_view name);

/// True when the stored entry name NAME stays below the folder it is
/// unpacked into.
bool EntryStaysInside(const std::string& name);

}  // namespace kestrova::install
