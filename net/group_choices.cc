/*
 * Reduces the choices to the ticked names, keeping row order and any repeated names.
 */
#include "net/group_choices.h"

namespace kestrova::net {

std::vector<std::string> TickedGroups(const GroupChoices& choices) {
  std::vector<std::string> names;
  for (const GroupChoice& choice : choices) {
    if (choice.ticked) names.push_back(choice.name);
  }
  return names;
}

}  // namespace kestrova::net
