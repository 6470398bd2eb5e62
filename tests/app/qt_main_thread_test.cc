#include "app/qt/qt_main_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "logs/download_log.h"
#include "platform/machine.h"
#include "qt_test_application.h"

namespace kestrova::app {
namespace {

TEST(QtMainThreadTest, StepsFromAnotherThreadRunOnTheMainThreadInOrder) {
  QCoreApplication& app = testing_support::TestApplication();
  QtMainThread mainThread;
  const auto mainId = std::this_thread::get_id();

  std::vector<int> order;
  // Both threads write this flag, so it is atomic. The vector needs no lock: only the steps add to
  // it, and it is read after the join.
  std::atomic<bool> allOnMain{true};
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      bool ran = false;
      mainThread.RunAndWait([&] {
        if (std::this_thread::get_id() != mainId) allOnMain = false;
        order.push_back(i);
        ran = true;
      });
      // RunAndWait returns only after the step has run.
      if (!ran) allOnMain = false;
    }
    QMetaObject::invokeMethod(
        &app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  });
  QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(1); });  // never hang
  EXPECT_EQ(QCoreApplication::exec(), 0);
  worker.join();
  EXPECT_TRUE(allOnMain);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);

  // Called on the main thread itself it runs at once.
  bool ran = false;
  // The event loop has ended by now, so a step that was merely queued would never run and the call
  // would not return.
  mainThread.RunAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kestrova::app
