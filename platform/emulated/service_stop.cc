#include "platform/service_stop.h"

#include <signal.h>

#include <cstring>

namespace kestrova::platform {
namespace {

// Set by the signal handler, so the process's own and never destroyed.
std::atomic<bool> g_stop{false};

void OnStopSignal(int) { g_stop = true; }

}  // namespace

std::atomic<bool>& FlagOnStopControl() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  return g_stop;
}

}  // namespace kestrova::platform
