#include "platform/text_encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/utf8.h"

namespace kestrova::platform {
namespace {

// Unicode code points of the bytes 0x80 to 0xFF; 0 where the code page has
// no character.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

const std::unordered_map<char32_t, unsigned char>& ReverseTable() {
  // Built on the first call, thread-safely, and never freed, so it stays usable while static
  // objects are destroyed at exit.
  static const auto* table = [] {
    auto* map = new std::unordered_map<char32_t, unsigned char>();
    for (int i = 0; i < 128; ++i) {
      // Index 1 holds 0, so byte 0x81 pairs with U+0081.
      char32_t cp = kHighHalf[i] ? kHighHalf[i] : char32_t(0x80 + i);
      map->emplace(cp, static_cast<unsigned char>(0x80 + i));
    }
    return map;
  }();
  return *table;
}

// The UTF-8 form of each byte from 0x80 up (three bytes at most).
struct HighByteUtf8 {
  char bytes[3];
  std::size_t size;
};

const std::array<HighByteUtf8, 128>& HighHalfUtf8() {
  static const std::array<HighByteUtf8, 128> table = [] {
    std::array<HighByteUtf8, 128> forms{};
    for (int i = 0; i < 128; ++i) {
      std::string utf8;
      AppendUtf8(utf8, kHighHalf[i] ? kHighHalf[i] : char32_t(0x80 + i));
      forms[i].size = utf8.size();
      // A char16_t stays below 0x10000, where AppendUtf8 would start to write a fourth byte, so
      // the form fits.
      std::memcpy(forms[i].bytes, utf8.data(), utf8.size());
    }
    return forms;
  }();
  return table;
}

}  // namespace

namespace {

// Plain ASCII reads the same in UTF-8 and in Windows-1250.
bool IsAscii(std::string_view text) {
  // Eight bytes at a time, with no early way out, so that the loop is one
  // the compiler can widen.
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080ull) == 0;
}

}  // namespace

std::string Utf8ToCp1250(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  const auto& reverse = ReverseTable();
  for (size_t i = 0; i < utf8.size();) {
    // Moves i by at least one byte for each byte written, so the loop ends and the reserved size
    // is enough.
    char32_t cp = DecodeUtf8(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    auto it = reverse.find(cp);
    out += it != reverse.end() ? static_cast<char>(it->second) : '?';
  }
  return out;
}

std::string Cp1250ToUtf8(std::string_view cp1250) {
  if (IsAscii(cp1250)) return std::string(cp1250);
  const auto& high = HighHalfUtf8();
  // Room for three bytes per input byte, cut back at the end: "a" and 0x80 fill four of the six.
  std::string out(cp1250.size() * 3, '\0');
  char* to = out.data();
  for (char c : cp1250) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      *to++ = c;
    } else {
      const HighByteUtf8& form = high[b - 0x80];
      std::memcpy(to, form.bytes, form.size);
      to += form.size;
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

bool Cp1250ReadsAs(std::string_view cp1250, std::string_view utf8) {
  // Every stored byte reads as at least one byte, an ASCII one as itself.
  if (cp1250.size() > utf8.size()) return false;
  if (IsAscii(cp1250)) return cp1250 == utf8;
  const auto& high = HighHalfUtf8();
  std::size_t at = 0;
  for (std::size_t i = 0; i < cp1250.size(); ++i) {
    // Eight plain ASCII bytes at a time read as themselves.
    if (i + 8 <= cp1250.size() && at + 8 <= utf8.size()) {
      uint64_t word;
      std::memcpy(&word, cp1250.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        if (std::memcmp(utf8.data() + at, cp1250.data() + i, 8) != 0) return false;
        at += 8;
        i += 7;
        continue;
      }
    }
    const char c = cp1250[i];
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      if (at == utf8.size() || utf8[at] != c) return false;
      ++at;
    } else {
      const HighByteUtf8& form = high[b - 0x80];
      if (utf8.size() - at < form.size || std::memcmp(utf8.data() + at, form.bytes, form.size) != 0)
        return false;
      at += form.size;
    }
  }
  return at == utf8.size();
}

std::string ThroughCp1250(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  // Never longer: a character of the code page keeps its bytes (DecodeUtf8
  // takes only the shortest form of a character), any other becomes one "?".
  std::string out(utf8.size(), '\0');
  char* to = out.data();
  const auto& reverse = ReverseTable();
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      *to++ = utf8[i++];
      continue;
    }
    const size_t from = i;
    const char32_t cp = DecodeUtf8(utf8, i);
    // The character's own bytes are what the round trip would give back, so they are copied
    // without encoding them again.
    if (reverse.contains(cp)) {
      std::memcpy(to, utf8.data() + from, i - from);
      to += i - from;
    } else {
      *to++ = '?';
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

bool FitsCp1250(std::string_view utf8) {
  const auto& reverse = ReverseTable();
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = DecodeUtf8(utf8, i);
    // kBadUtf8 is above 0x80 and not in the table, so malformed text does not fit; empty text
    // does.
    if (cp >= 0x80 && !reverse.count(cp)) return false;
  }
  return true;
}

}  // namespace kestrova::platform
