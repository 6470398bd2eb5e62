/*
 * Each registration appends a name and a view of its bytes to one shared table, and a lookup scans
 * that table from the front.
 */
#include "platform/resources.h"

#include <string>
#include <vector>

#include "platform/case_fold.h"

namespace kestrova::platform {
namespace {

struct Resource {
  std::string name;
  std::string_view bytes;
};

// Filled before main by the registrations the build generated; read only
// afterwards.
std::vector<Resource>& Table() {
  // Built on the first call, so registrations in other source files work whatever order their
  // statics start in.
  static std::vector<Resource> table;
  return table;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const char* name, const unsigned char* begin,
                                           const unsigned char* end) {
  // Only the name is copied; the bytes must outlive every view handed out.
  Table().push_back({name, std::string_view(reinterpret_cast<const char*>(begin),
                                            static_cast<size_t>(end - begin))});
}

std::optional<std::string_view> FindResource(std::string_view name) {
  for (const Resource& resource : Table()) {
    if (EqualsIgnoreCase(resource.name, name)) return resource.bytes;
  }
  return std::nullopt;
}

}  // namespace kestrova::platform
