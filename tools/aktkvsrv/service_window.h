// The service's window on the display, of class "TkVUpd_SVC", so that the
// setup can find it and ask it to close. No window where no display exists.
#pragma once

#include <atomic>
#include <memory>

namespace kestrova::aktkvsrv {

class ServiceWindow {
 public:
  virtual ~ServiceWindow() = default;
  /// Handles pending window events; sets STOP when the window was asked to
  /// close. Returns at once when nothing is pending.
  virtual void Pump(std::atomic<bool>& stop) = 0;
};

/// The window on the display named by DISPLAY; nullptr when none opens.
std::unique_ptr<ServiceWindow> OpenServiceWindow();

}  // namespace kestrova::aktkvsrv
