// UTF-8, the program's internal text: the one encoder and decoder of single
// characters that the code-page, case-folding and registry-file conversions
// share, and the conversion to and from UTF-16 that the registry files
// and shell links use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova::platform {

/// What DecodeUtf8 gives for a malformed sequence.
inline constexpr char32_t kBadUtf8 = 0xFFFFFFFF;

/// Appends the UTF-8 bytes of the code point CP (one to four bytes).
void AppendUtf8(std::string& out, char32_t cp);

/// Decodes the sequence at TEXT[I] and moves I past it. A malformed sequence
/// (a stray continuation byte, a cut-off or over-long sequence, a value above
/// U+10FFFF) gives kBadUtf8 and moves I by one byte only, so that decoding
/// resumes at the next byte.
char32_t DecodeUtf8(std::string_view text, size_t& i);

/// The UTF-16 code units of the UTF-8 TEXT (a character beyond U+FFFF as a
/// surrogate pair); each malformed sequence becomes REPLACEMENT.
std::u16string Utf8ToUtf16(std::string_view text, char16_t replacement);

/// The UTF-8 text of the UTF-16 code units TEXT; a surrogate without its
/// pair is encoded as it is.
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace kestrova::platform
