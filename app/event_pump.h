// The wizard's requests to the data server run on the main thread; while
// one waits, the request layer calls its event pump, which here lets Qt
// handle the window's pending events, so the wizard stays painted.
#pragma once

namespace kestrova::app {

/// Plugs Qt's event processing into the request layer while it lives.
class ScopedQtEventPump {
 public:
  ScopedQtEventPump();
  ~ScopedQtEventPump();
  ScopedQtEventPump(const ScopedQtEventPump&) = delete;
  ScopedQtEventPump& operator=(const ScopedQtEventPump&) = delete;
};

}  // namespace kestrova::app
