// The wizard's group list ListaInwestycji on Windows: one row per group
// offered (the narrow first column with the tick icon, the second with
// G3), the group's name kept beside the row. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/win32/wizard_window.h"
#include "net/group_choices.h"

namespace kestrova::app::win32 {

class Win32GroupList {
 public:
  explicit Win32GroupList(WizardWindow& window) : window_(window) {}

  /// The rows become OFFERED, each unticked (icon 0).
  void Offer(const net::OfferedGroups& offered);
  void TickAll();
  void UntickAll();
  /// The focused row changes between ticked and unticked.
  void ToggleCurrent();
  /// The keyboard starts on the first row when none is the focused one.
  void FocusFirstRow();
  net::GroupChoices Choices() const;

 private:
  HWND View() const { return window_.Control("ListaInwestycji"); }

  WizardWindow& window_;
  std::vector<std::string> names_;
};

}  // namespace kestrova::app::win32
