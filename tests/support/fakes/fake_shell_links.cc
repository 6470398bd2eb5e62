/*
 * Keeps shortcut saves in memory and refuses, without recording them, those into a folder listed
 * as failing.
 */
#include "support/fakes/fake_shell_links.h"

#include "platform/case_fold.h"

namespace kestrova::platform {
namespace {

std::string FolderOf(const std::string& file) {
  size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace

bool FakeShellLinks::Save(const ShellLink& link, const std::string& file) {
  for (const std::string& folder : failingFolders) {
    // FolderOf strips the added part again, so the folder compares as given; files in its
    // subfolders still save.
    if (EqualsIgnoreCase(FolderOf(file), FolderOf(folder + "\\x"))) return false;
  }
  saved.push_back({link, file});
  return true;
}

}  // namespace kestrova::platform
