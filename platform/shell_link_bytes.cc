// The bytes of a shell link file, written here in the published format on
// every host (shell_links.h).
#include <cstdint>

#include "platform/shell_links.h"
#include "platform/text_encoding.h"
#include "platform/utf8.h"

namespace kestrova::platform {
namespace {

// Header.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kHasLinkInfo = 0x00000002;
constexpr uint32_t kHasWorkingDir = 0x00000010;
constexpr uint32_t kIsUnicode = 0x00000080;
constexpr uint32_t kFileAttributeArchive = 0x20;
constexpr uint32_t kShowNormal = 1;
// LinkInfo: a header with the Unicode offsets, then the VolumeID, the local
// base path and the common path suffix, each in the code page and in UTF-16.
constexpr uint32_t kLinkInfoHeaderSize = 0x24;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kVolumeIdSize = 0x11;  // four fields and an empty label
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kVolumeLabelOffset = 0x10;

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Set32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutUtf16(std::string& out, const std::u16string& text) {
  for (char16_t unit : text) Put16(out, unit);
}

std::string Header() {
  std::string out;
  Put32(out, kHeaderSize);
  out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
  Put32(out, kHasLinkInfo | kHasWorkingDir | kIsUnicode);
  Put32(out, kFileAttributeArchive);
  out.append(3 * 8, '\0');  // creation, access and write times: not known
  Put32(out, 0);            // file size
  Put32(out, 0);            // icon index
  Put32(out, kShowNormal);
  Put16(out, 0);  // hot key
  out.append(2 + 4 + 4, '\0');
  return out;
}

std::string LinkInfo(const std::string& path) {
  std::string out(kLinkInfoHeaderSize, '\0');
  uint32_t volumeIdOffset = static_cast<uint32_t>(out.size());
  Put32(out, kVolumeIdSize);
  Put32(out, kDriveFixed);
  Put32(out, 0);  // drive serial number
  Put32(out, kVolumeLabelOffset);
  out += '\0';  // empty volume label
  uint32_t localBasePathOffset = static_cast<uint32_t>(out.size());
  out += Utf8ToCp1250(path);
  out += '\0';
  uint32_t commonPathSuffixOffset = static_cast<uint32_t>(out.size());
  out += '\0';
  uint32_t localBasePathUnicodeOffset = static_cast<uint32_t>(out.size());
  PutUtf16(out, Utf8ToUtf16(path, u'?'));
  Put16(out, 0);
  uint32_t commonPathSuffixUnicodeOffset = static_cast<uint32_t>(out.size());
  Put16(out, 0);
  Set32(out, 0, static_cast<uint32_t>(out.size()));
  Set32(out, 4, kLinkInfoHeaderSize);
  Set32(out, 8, kVolumeIdAndLocalBasePath);
  Set32(out, 12, volumeIdOffset);
  Set32(out, 16, localBasePathOffset);
  Set32(out, 20, 0);  // no network location
  Set32(out, 24, commonPathSuffixOffset);
  Set32(out, 28, localBasePathUnicodeOffset);
  Set32(out, 32, commonPathSuffixUnicodeOffset);
  return out;
}

std::string CountedString(const std::string& text) {
  std::u16string units = Utf8ToUtf16(text, u'?');
  std::string out;
  Put16(out, static_cast<uint16_t>(units.size()));
  PutUtf16(out, units);
  return out;
}

}  // namespace

std::string ShellLinkBytes(const ShellLink& link) {
  std::string out = Header();
  out += LinkInfo(link.path);
  out += CountedString(link.workingDirectory);
  Put32(out, 0);  // terminal block: no extra data
  return out;
}

}  // namespace kestrova::platform
