#include "platform/service_stop.h"

#include <signal.h>

#include <cstring>

namespace kestrova::platform {
namespace {

std::atomic<std::atomic<bool>*> g_stopFlag{nullptr};

void OnStopSignal(int) {
  if (std::atomic<bool>* stop = g_stopFlag.load()) *stop = true;
}

}  // namespace

void SetFlagOnStopControl(std::atomic<bool>& stop) {
  g_stopFlag = &stop;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace kestrova::platform
