// The wizard's group list ListaInwestycji: one row per investment group
// offered (a narrow first column with the tick icon, the second with G3),
// ticked and unticked by the user, read back as the user's choices. Main
// thread only.
#pragma once

#include <string>

#include "net/group_choices.h"

class QTreeWidget;

namespace kestrova::app {

class QtGroupList {
 public:
  explicit QtGroupList(QTreeWidget* groups);

  /// The rows become OFFERED, each unticked (icon 0).
  void Offer(const net::OfferedGroups& offered);
  /// Every row ticked (icon 1).
  void TickAll();
  /// Every row unticked (icon 0).
  void UntickAll();
  /// The focused row changes between ticked and unticked.
  void ToggleCurrent();
  /// Every row with its tick (icon 1), in the list's order.
  net::GroupChoices Choices() const;

  int Count() const;
  std::string Name(int row) const;
  int Icon(int row) const;
  /// The caption the row of the group NAME shows; NAME itself when no row has it.
  std::string Caption(const std::string& name) const;

 private:
  QTreeWidget* groups_;
};

}  // namespace kestrova::app
