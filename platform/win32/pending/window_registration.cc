#include "platform/machine_windows.h"

namespace kestrova::platform {

// No entry: the program's windows are the system's own.
WindowRegistration WindowRegistration::Register(const std::string&) { return WindowRegistration(); }

WindowRegistration::~WindowRegistration() = default;

WindowRegistration::WindowRegistration(WindowRegistration&& other) noexcept
    : entry_(std::move(other.entry_)) {}

WindowRegistration& WindowRegistration::operator=(WindowRegistration&& other) noexcept {
  entry_ = std::move(other.entry_);
  return *this;
}

}  // namespace kestrova::platform
