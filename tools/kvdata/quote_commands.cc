#include <iostream>

#include "tools/kvdata/commands.h"

namespace kestrova::tools {

namespace {
int NotYet(const char* name) {
  std::cerr << "kvdata " << name << ": not available yet\n";
  return 2;
}
}  // namespace

int KvdataBuild(const Arguments&) { return NotYet("build"); }
int KvdataIndex(const Arguments&) { return NotYet("index"); }
int KvdataDump(const Arguments&) { return NotYet("dump"); }
int KvdataCheck(const Arguments&) { return NotYet("check"); }

}  // namespace kestrova::tools
