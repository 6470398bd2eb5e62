/*
 * Folds letter case in UTF-8 text by decoding two-byte sequences, lowering their code points and
 * encoding them again. EqualsIgnoreCase compares bytes where it can and builds folded copies
 * through FoldCase only when a text holds non-ASCII bytes.
 */
#include "platform/case_fold.h"

#include "platform/utf8.h"

namespace kestrova::platform {
namespace {

char32_t LowerCodePoint(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp < 0xC0) return cp;
  if (cp <= 0xDE) return cp == 0xD7 ? cp : cp + 0x20;
  if (cp < 0x100) return cp;
  // Here capitals are even and the small letter follows; from 0x139 to 0x148 and from 0x179 to
  // 0x17E capitals are odd.
  if (cp <= 0x137) return (cp == 0x130) ? U'i' : (cp % 2 == 0 ? cp + 1 : cp);
  if (cp >= 0x139 && cp <= 0x148) return cp % 2 == 1 ? cp + 1 : cp;
  if (cp >= 0x14A && cp <= 0x177) return cp % 2 == 0 ? cp + 1 : cp;
  if (cp == 0x178) return 0xFF;
  if (cp >= 0x179 && cp <= 0x17E) return cp % 2 == 1 ? cp + 1 : cp;
  return cp;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
      out += static_cast<char>(b0 >= 'A' && b0 <= 'Z' ? b0 + 32 : b0);
      ++i;
      continue;
    }
    // Only two-byte sequences hold letters that fold here; copy the rest.
    if ((b0 & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
        (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      // The bytes C5 81 give 5 << 6 | 1 = 0x141, which folds to 0x142.
      char32_t cp = ((b0 & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      AppendUtf8(out, LowerCodePoint(cp));
      i += 2;
      continue;
    }
    // Longer sequences and malformed bytes pass through unchanged, one byte at a time.
    out += utf8[i++];
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  // Plain ASCII on both sides (column and key names) folds byte by byte,
  // without building the folded copies.
  auto ascii = [](std::string_view text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  };
  if (ascii(a) && ascii(b)) {
    // Unequal lengths settle it for ASCII only: U+0130 takes two bytes but folds to the single
    // byte "i".
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }
  return FoldCase(a) == FoldCase(b);
}

}  // namespace kestrova::platform
