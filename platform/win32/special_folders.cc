// The shell's special folders on Windows: SHGetFolderPathW for the folders
// the setup names as the "Shell Folders" values do, made when missing as a
// fresh profile has them, Quick Launch of both scopes included.
#include "platform/special_folders.h"

#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>

#include "platform/case_fold.h"
#include "platform/machine.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

constexpr const char* kQuickLaunch = "\\Microsoft\\Internet Explorer\\Quick Launch";

struct FolderName {
  RootKey root;
  const char* name;
  int csidl;
};

// The "Shell Folders" value names of each hive and the folders they stand for.
constexpr FolderName kFolders[] = {
    {RootKey::CurrentUser, "AppData", CSIDL_APPDATA},
    {RootKey::CurrentUser, "Local AppData", CSIDL_LOCAL_APPDATA},
    {RootKey::CurrentUser, "Desktop", CSIDL_DESKTOPDIRECTORY},
    {RootKey::CurrentUser, "Start Menu", CSIDL_STARTMENU},
    {RootKey::CurrentUser, "Programs", CSIDL_PROGRAMS},
    {RootKey::CurrentUser, "Personal", CSIDL_PERSONAL},
    {RootKey::LocalMachine, "Common AppData", CSIDL_COMMON_APPDATA},
    {RootKey::LocalMachine, "Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
    {RootKey::LocalMachine, "Common Start Menu", CSIDL_COMMON_STARTMENU},
    {RootKey::LocalMachine, "Common Programs", CSIDL_COMMON_PROGRAMS},
};

std::optional<std::string> FolderPath(int csidl) {
  wchar_t path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                              path))) {
    return std::nullopt;
  }
  return Narrow(path);
}

// The folder as the program's machine has it: the path itself on Windows,
// below the machine's root where one is set (the tests).
void MakeFolder(const std::string& windowsPath) {
  std::error_code ec;
  std::filesystem::create_directories(HostPath(windowsPath), ec);
}

// The user's Quick Launch: the shell's own folder when it makes it. Wine
// refuses to make FOLDERID_QuickLaunch (E_INVALIDARG with KF_FLAG_CREATE):
// then it is asked where the folder lies and the folder is made here.
void MakeUserQuickLaunch(const std::string& appData) {
  wchar_t* path = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_QuickLaunch, KF_FLAG_CREATE, nullptr, &path))) {
    CoTaskMemFree(path);
  } else {
    if (path) CoTaskMemFree(path);
    path = nullptr;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_QuickLaunch, KF_FLAG_DONT_VERIFY, nullptr, &path))) {
      MakeFolder(Narrow(path));
    }
    if (path) CoTaskMemFree(path);
  }
  MakeFolder(appData + kQuickLaunch);
}

}  // namespace

std::string LoginName() {
  wchar_t name[256 + 1];
  DWORD size = sizeof name / sizeof name[0];
  if (GetUserNameW(name, &size) && size > 1) return Narrow(std::wstring_view(name, size - 1));
  return "User";
}

std::optional<std::string> ShellFolder(RootKey root, const std::string& name) {
  const RootKey hive = root == RootKey::CurrentUser ? RootKey::CurrentUser : RootKey::LocalMachine;
  for (const FolderName& folder : kFolders) {
    if (folder.root != hive || !EqualsIgnoreCase(folder.name, name)) continue;
    std::optional<std::string> path = FolderPath(folder.csidl);
    if (!path) return std::nullopt;
    while (path->size() > 3 && path->back() == '\\') path->pop_back();
    MakeFolder(*path);
    // Quick Launch lies below the application data of each scope; the
    // setup puts its shortcuts there.
    if (folder.csidl == CSIDL_APPDATA) MakeUserQuickLaunch(*path);
    if (folder.csidl == CSIDL_COMMON_APPDATA) MakeFolder(*path + kQuickLaunch);
    return path;
  }
  return std::nullopt;
}

std::string GetTempPathW() {
  wchar_t path[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, path);
  std::string temp = length > 0 && length <= MAX_PATH + 1
                         ? Narrow(std::wstring_view(path, length))
                         : "C:\\Users\\" + LoginName() + "\\AppData\\Local\\Temp\\";
  if (temp.back() != '\\') temp += '\\';
  // Made again when something removed it.
  MakeFolder(temp);
  return temp;
}

}  // namespace kestrova::platform
