#include "platform/special_folders.h"

#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

std::string LoginName() { win32::NotInWindowsBuild("The user's login name"); }

std::optional<std::string> ShellFolder(RootKey, const std::string&) {
  win32::NotInWindowsBuild("The special folders");
}

std::string GetTempPathW() { win32::NotInWindowsBuild("The temporary folder"); }

}  // namespace kestrova::platform
