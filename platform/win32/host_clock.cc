// The system's clock behind SystemClock: GetTickCount, Sleep, MessageBeep.
#include <memory>

#include "platform/real_facilities.h"
#include "platform/system_clock.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

class HostClock : public SystemClock {
 public:
  void Beep() override { ::MessageBeep(MB_OK); }
  uint32_t TickCount() override { return ::GetTickCount(); }
  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

std::unique_ptr<SystemClock> MakeHostClock() { return std::make_unique<HostClock>(); }

}  // namespace kestrova::platform
