// The commands of the reg tool: query, add, delete, export, import, each
// with the switches and messages of Windows reg.exe.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace kestrova::tools {

/// Runs "reg ARGS..." (ARGS[0] is the command) on REGISTRY; writes the
/// output to OUT, errors to ERR, reads confirmations from IN. Returns the
/// exit code: 0 done, 1 failed (missing key or value, bad syntax, refused).
int RunReg(const std::vector<std::string>& args, platform::Registry& registry, std::istream& in,
           std::ostream& out, std::ostream& err);

}  // namespace kestrova::tools
