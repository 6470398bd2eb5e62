// Letter-case folding for names that Windows compares without regard to case:
// file and folder names, registry keys and values, process image names.
#pragma once

#include <string>
#include <string_view>

namespace kestrova::platform {

/// Lower-cases the UTF-8 text: ASCII, Latin-1 and Latin Extended-A letters
/// (which hold every Polish letter). Other characters are kept.
std::string FoldCase(std::string_view utf8);

/// True when the two UTF-8 texts are equal apart from letter case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace kestrova::platform
