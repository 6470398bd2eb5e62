// The wizard's requests to the data server run on the main thread; while
// one waits, the request layer calls its event pump, which here lets Qt
// handle the window's pending events, so the wizard stays painted.
#pragma once

#include <functional>

namespace kestrova::app {

/// Plugs Qt's event processing into the run's event pump PUMP
/// (RunContext::eventPump) while it lives.
class ScopedQtEventPump {
 public:
  explicit ScopedQtEventPump(std::function<void()>& pump);
  ~ScopedQtEventPump();
  ScopedQtEventPump(const ScopedQtEventPump&) = delete;
  ScopedQtEventPump& operator=(const ScopedQtEventPump&) = delete;

 private:
  std::function<void()>& pump_;
};

}  // namespace kestrova::app
