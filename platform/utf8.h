// UTF-8, the program's internal text: the one encoder and decoder of single
// characters that the code-page, case-folding and registry-file conversions
// share.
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

}  // namespace kestrova::platform
