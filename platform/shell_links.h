// Shell link files (".lnk"), the shortcuts of the desktop, Quick Launch and
// the Start menu, in the published Shell Link Binary File Format: a header,
// a LinkInfo block with the target's local path, and the working directory
// string. A shortcut made here points at its target as one made with
// IShellLinkW::SetPath and SetWorkingDirectory does, and readers of the
// format (the Windows shell, lnkinfo) find the target and the folder in it.
#pragma once

#include <string>

namespace kestrova::platform {

struct ShellLink {
  std::string path;              // the target, a Windows path
  std::string workingDirectory;  // a Windows path
};

/// The bytes of the link file for LINK.
std::string ShellLinkBytes(const ShellLink& link);

class ShellLinks {
 public:
  virtual ~ShellLinks() = default;
  /// Saves LINK as the file FILE (a Windows path), replacing one of that
  /// name; false when it cannot be written (missing folder, no rights).
  virtual bool Save(const ShellLink& link, const std::string& file) = 0;
};

/// Link files on the machine's drives.
class MachineShellLinks : public ShellLinks {
 public:
  bool Save(const ShellLink& link, const std::string& file) override;
};

}  // namespace kestrova::platform
