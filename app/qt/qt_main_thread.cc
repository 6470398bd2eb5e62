#include "app/qt/qt_main_thread.h"

#include <QMetaObject>
#include <QThread>

namespace kestrova::app {

QtMainThread::QtMainThread() = default;

void QtMainThread::RunAndWait(const std::function<void()>& step) {
  // On the main thread itself a blocking queued call would wait for itself.
  if (QThread::currentThread() == receiver_.thread()) {
    step();
    return;
  }
  QMetaObject::invokeMethod(
      &receiver_, [&step] { step(); }, Qt::BlockingQueuedConnection);
}

}  // namespace kestrova::app
