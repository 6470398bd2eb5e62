#include "platform/special_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/emulated/machine_setup.h"
#include "platform/facilities.h"
#include "platform/machine.h"

namespace kestrova::platform {

std::string LoginName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name) {
    return entry->pw_name;
  }
  return "User";
}

std::optional<std::string> ShellFolder(RootKey root, const std::string& name) {
  Registry* registry = Os().registry;
  if (!registry) return std::nullopt;
  auto path = ReadString(*registry, root, kShellFoldersKey, name);
  if (!path) {
    // A machine that lacks the value is set up again, as on first use.
    SetUpMachine(Machine::Current(), *registry);
    path = ReadString(*registry, root, kShellFoldersKey, name);
  }
  if (!path) return std::nullopt;
  while (path->size() > 3 && (path->back() == '\\' || path->back() == '/')) path->pop_back();
  return path;
}

std::string GetTempPathW() {
  std::string temp = "C:\\Users\\" + LoginName() + "\\AppData\\Local\\Temp\\";
  // The directory of a fresh machine; made again when something removed it.
  std::error_code ec;
  std::filesystem::create_directories(Machine::Current().HostPath(temp), ec);
  return temp;
}

}  // namespace kestrova::platform
