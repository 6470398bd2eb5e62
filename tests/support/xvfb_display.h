// Test support: a private X server (Xvfb) on a free display, listening on
// its local socket only, ended with the object. Display() is empty when
// Xvfb is not installed or did not start.
#pragma once

#include <sys/types.h>

#include <string>

namespace kestrova::testing_support {

class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  /// ":N", or empty when there is no server.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace kestrova::testing_support
