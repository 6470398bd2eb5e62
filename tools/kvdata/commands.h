// The subcommands of kvdata, the product's support tool. Each takes the
// arguments after its own name and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace kestrova::tools {

using Arguments = std::vector<std::string>;

int KvdataSettings(const Arguments& args);  // settings FILE
int KvdataBuild(const Arguments& args);     // build ARCHIVE GROUP OUT
int KvdataIndex(const Arguments& args);     // index FILE
int KvdataDump(const Arguments& args);      // dump FILE NUMBER
int KvdataCheck(const Arguments& args);     // check FILE
int KvdataSync(const Arguments& args);      // sync
int KvdataUpdate(const Arguments& args);    // update [--detailed] [GROUP...]
int KvdataFiles(const Arguments& args);     // files DIR

}  // namespace kestrova::tools
