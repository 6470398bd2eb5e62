// The hand-off to the main thread carried out by Qt's event loop: the step
// is posted to an object living on the main thread, and the calling thread
// blocks until the loop has run it. The wizard uses it for the downloader's
// log lines and window updates.
#pragma once

#include <QObject>

#include "platform/main_thread.h"

namespace kestrova::app {

class QtMainThread : public platform::MainThread {
 public:
  /// Made on the main thread, after the application object.
  QtMainThread();
  void RunAndWait(const std::function<void()>& step) override;

 private:
  QObject receiver_;  // lives on the main thread; steps run in its context
};

}  // namespace kestrova::app
