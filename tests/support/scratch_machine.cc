#include "support/scratch_machine.h"

#include <system_error>

namespace kestrova::testing_support {
namespace fs = std::filesystem;
namespace {

// The folder of the new machine with its drive C:, made before the machine
// becomes current.
const fs::path& WithDriveC(const fs::path& root) {
  fs::create_directories(root / "drive_c");
  return root;
}

}  // namespace

ScratchMachine::ScratchMachine() : root_(WithDriveC(folder_.Path())) {}

// Runs before the members are destroyed, so the programs are ended while their folder still
// exists.
ScratchMachine::~ScratchMachine() { EndProgramsBelow(Root()); }

fs::path ScratchMachine::Host(const std::string& windowsPath) const {
  return platform::Machine(Root()).HostPath(windowsPath);
}

}  // namespace kestrova::testing_support
