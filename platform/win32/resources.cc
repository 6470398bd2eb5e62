// Resources built into the running program on Windows: the RCDATA
// resources of the executable (windres puts them in), found with
// FindResourceW; and those a program registered in code (the tests).
#include "platform/resources.h"

#include <string>
#include <vector>

#include "platform/case_fold.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

struct Resource {
  std::string name;
  std::string_view bytes;
};

std::vector<Resource>& Table() {
  static std::vector<Resource> table;
  return table;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const char* name, const unsigned char* begin,
                                           const unsigned char* end) {
  Table().push_back({name, std::string_view(reinterpret_cast<const char*>(begin),
                                            static_cast<size_t>(end - begin))});
}

std::optional<std::string_view> FindResource(std::string_view name) {
  for (const Resource& resource : Table()) {
    if (EqualsIgnoreCase(resource.name, name)) return resource.bytes;
  }
  if (name.empty()) return std::nullopt;
  // The system compares resource names without regard to letter case.
  const std::wstring wide = win32::Wide(name);
  HRSRC found = ::FindResourceW(nullptr, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = ::LoadResource(nullptr, found);
  const DWORD size = ::SizeofResource(nullptr, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(bytes), size);
}

}  // namespace kestrova::platform
