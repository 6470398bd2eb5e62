#include <iostream>

#include "tools/kvdata/commands.h"

namespace kestrova::tools {

int KvdataSettings(const Arguments&) {
  std::cerr << "kvdata settings: not available yet\n";
  return 2;
}

}  // namespace kestrova::tools
