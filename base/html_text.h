// Plain text inside an HTML fragment.
#pragma once

#include <string>
#include <string_view>

namespace kestrova::base {

/// TEXT with "&", "<", ">" and '"' written as their character references, so
/// that it shows as it is; everything else is kept.
std::string EscapeHtml(std::string_view text);

}  // namespace kestrova::base
