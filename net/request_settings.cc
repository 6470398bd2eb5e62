/*
 * Holds one event pump for the whole process, guarded by a mutex.
 */
#include "net/request_settings.h"

#include <mutex>

namespace kestrova::net {
namespace {

std::mutex g_pumpMutex;
std::function<void()> g_pump;

}  // namespace

void SetEventPump(std::function<void()> pump) {
  std::lock_guard lock(g_pumpMutex);
  g_pump = std::move(pump);
}

void PumpEvents() {
  std::function<void()> pump;
  {
    // Copied under the lock but called after its release, so a pump may itself call SetEventPump
    // without deadlock.
    std::lock_guard lock(g_pumpMutex);
    pump = g_pump;
  }
  if (pump) pump();
}

}  // namespace kestrova::net
