// Stand-ins for the Win32 facilities not in the Windows build yet. Each is
// in a file of its own in a library linked after the platform, so that the
// linker takes one only where the platform has no implementation of it; a
// stand-in that is reached stops the program with a message naming what is
// missing.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrova::platform::win32 {

[[noreturn]] inline void NotInWindowsBuild(const std::string& facility) {
  throw std::logic_error(facility + " is not in the Windows build yet");
}

}  // namespace kestrova::platform::win32
