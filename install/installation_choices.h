// The choices an installation runs with: what the wizard's pages hold when
// "dalej >>>" starts the installation (installation directory, shortcut
// ticks, connection settings). The
// installation steps read this record and nothing of a window, so they run
// without one; the wizard fills it before it calls them.
//
// Also the status list (the hidden box "Memo1"): the short status lines
// some installation steps write. No page shows it and it is never saved.
#pragma once

#include <string>
#include <vector>

namespace kestrova::install {

struct InstallationChoices {
  /// `KatalogEXE`: the installation directory, a Windows path ending with
  /// "\" (default: program-files directory + "\Norvik\Kestrova\").
  std::string katalogExe;
  /// `cbpulpit` "na pulpicie": a shortcut on the common desktop.
  bool cbpulpit = true;
  /// `cbstart` "w menu start": a shortcut in the Start menu and the program group.
  bool cbstart = true;
  /// `cbfast` "na pasku szybkiego uruchamiania": shortcuts in Quick Launch.
  bool cbfast = true;
  /// `cbProxy` "korzystam z serwera proxy", with `edtProxy` and `edtPort` as typed.
  bool cbProxy = false;
  std::string edtProxy;
  std::string edtPort;
};

/// The status list `Memo1`: lines in the order written.
class StatusList {
 public:
  void Append(const std::string& line) { lines_.push_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace kestrova::install
