// Resources built into the running program, found by name as FindResource
// finds the RCDATA payloads of a Windows executable ("LICE", "PRZY", "SRVC").
// The build puts them in with kestrova_embed_resources (cmake/EmbedResources.cmake).
#pragma once

#include <optional>
#include <string_view>

namespace kestrova::platform {

/// The bytes of the resource NAME (compared without regard to letter case);
/// nullopt when the program carries none of that name.
std::optional<std::string_view> FindResource(std::string_view name);

/// Makes one built-in resource known; the code the build generates holds
/// one of these per resource.
class ResourceRegistration {
 public:
  ResourceRegistration(const char* name, const unsigned char* begin, const unsigned char* end);
};

}  // namespace kestrova::platform
