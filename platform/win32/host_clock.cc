// The clock of Windows behind SystemClock: GetTickCount, Sleep and the
// system's default sound for the beep.
#include <windows.h>

#include <memory>

#include "platform/real_facilities.h"
#include "platform/system_clock.h"

namespace kestrova::platform {
namespace {

class Win32Clock : public SystemClock {
 public:
  void Beep() override { MessageBeep(MB_OK); }
  uint32_t TickCount() override { return GetTickCount(); }
  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

std::unique_ptr<SystemClock> MakeHostClock() { return std::make_unique<Win32Clock>(); }

}  // namespace kestrova::platform
