// The investment groups as the user chooses among them: the list the data
// page offers (ListaInwestycji, filled from LstGrp after the group list was
// synchronised) and the user's ticks on it, handed to the download start as
// plain data.
#pragma once

#include <string>
#include <vector>

namespace kestrova::net {

/// A row of the group list as offered: the group's Name and its G3.
struct OfferedGroup {
  std::string name;
  std::string g3;
  bool operator==(const OfferedGroup&) const = default;
};
using OfferedGroups = std::vector<OfferedGroup>;

/// A row of the group list with the user's tick.
struct GroupChoice {
  std::string name;
  bool ticked = false;
  bool operator==(const GroupChoice&) const = default;
};
/// Every row of the group list, in its order, ticked or not.
using GroupChoices = std::vector<GroupChoice>;

/// The names of the ticked rows, in their order.
std::vector<std::string> TickedGroups(const GroupChoices& choices);

}  // namespace kestrova::net
