// The hive text parser on any bytes: a text it accepts is written back and
// read again, and must give the same tree (its text written again is the
// same text). Nothing may crash, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/regedit_format.h"
#include "platform/registry.h"

namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::platform::ParseHiveText;
  using kestrova::platform::RegistryError;
  using kestrova::platform::RegistryTree;
  using kestrova::platform::WriteHiveText;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryTree tree;
  try {
    tree = ParseHiveText(text, kRoot);
  } catch (const RegistryError&) {
    return 0;
  }
  std::string written;
  try {
    written = WriteHiveText(tree, kRoot);
  } catch (const RegistryError&) {
    return 0;  // a name the format cannot hold is refused, not written
  }
  RegistryTree again;
  try {
    again = ParseHiveText(written, kRoot);
  } catch (const RegistryError& e) {
    std::abort();  // a hive the registry wrote must always read back
  }
  if (WriteHiveText(again, kRoot) != written) std::abort();
  return 0;
}
