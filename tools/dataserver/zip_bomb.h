// A small ZIP archive whose one entry unpacks to many zeros (an archive
// bomb), for tests of a client that must bound what it unpacks. The entry is
// deflated piece by piece, so the archive is made without the unpacked
// content ever being held.
#pragma once

#include <cstdint>
#include <string>

namespace kestrova::tools {

/// An archive of one deflated entry NAME of MEBIBYTES MiB of zeros (below
/// 4 GiB, so no ZIP64 is needed).
std::string ZipBomb(const std::string& name, uint32_t mebibytes);

}  // namespace kestrova::tools
