/*
 * Narrows Registry::ReadValue to strings: a DWORD counts as absent and is not turned into text.
 */
#include "platform/registry.h"

namespace kestrova::platform {

std::optional<std::string> ReadString(Registry& registry, RootKey root, const std::string& key,
                                      const std::string& name) {
  auto value = registry.ReadValue(root, key, name);
  if (!value || value->kind != ValueKind::String) return std::nullopt;
  return value->text;
}

}  // namespace kestrova::platform
