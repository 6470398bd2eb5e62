/*
 * Supplies the updater's loop and view from Qt. One timer carries the repeated step and also
 * serves as the context object for delayed and queued steps, so those are dropped if the loop is
 * destroyed first.
 */
#include "tools/aktualizator/qt_front.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <utility>

#include "platform/environment.h"
#include "tools/aktualizator/updater_window.h"

namespace kestrova::aktualizator {
namespace {

class QtLoop : public UpdaterLoop {
 public:
  void After(std::chrono::milliseconds wait, std::function<void()> step) override {
    QTimer::singleShot(wait, &repeat_, std::move(step));
  }
  void Repeat(std::chrono::milliseconds interval, std::function<void()> step) override {
    // Repeat is called again for every round; without this the earlier step would stay connected
    // and the second round would be polled twice per tick.
    QObject::disconnect(&repeat_, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(&repeat_, &QTimer::timeout, std::move(step));
    repeat_.setInterval(interval);
    repeat_.start();
  }
  void StopRepeating() override { repeat_.stop(); }
  void Wake(std::function<void()> step) override {
    // Queued, so the step runs later in the timer's thread even when the worker's thread calls
    // this.
    QMetaObject::invokeMethod(&repeat_, std::move(step), Qt::QueuedConnection);
  }
  void Exit(int code) override { QCoreApplication::exit(code); }

 private:
  QTimer repeat_;
};

class QtFront : public UpdaterFront {
 public:
  QtFront(int& argc, char** argv, bool withWindow) {
    if (withWindow) {
      // The class part of the window's WM_CLASS, by which the setup closes it.
      QCoreApplication::setApplicationName(QString::fromLatin1(kUpdaterWindowClass));
      auto gui = std::make_unique<QApplication>(argc, argv);
      gui->setQuitOnLastWindowClosed(true);
      app_ = std::move(gui);
      window_ = std::make_unique<UpdaterWindow>();
      window_->show();
    } else {
      app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Created after the application object, which Qt timers need to run. Members are destroyed in
    // reverse order, so loop and window go before the application.
    loop_ = std::make_unique<QtLoop>();
  }

  UpdaterLoop& Loop() override { return *loop_; }
  UpdaterView* View() override { return window_.get(); }
  // The machine's window table holds the program's entry also when a
  // window is shown.
  bool WindowIsOfTheClass() const override { return false; }
  int Run() override { return app_->exec(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
  std::unique_ptr<UpdaterWindow> window_;
  std::unique_ptr<QtLoop> loop_;
};

}  // namespace

std::unique_ptr<UpdaterFront> MakeQtFront(int& argc, char** argv, bool hasDisplay) {
  // QT_QPA_PLATFORM can name a platform that needs no display, such as offscreen, so setting it is
  // enough to get a window.
  const bool withWindow = hasDisplay || platform::EnvironmentHas("QT_QPA_PLATFORM");
  return std::make_unique<QtFront>(argc, argv, withWindow);
}

}  // namespace kestrova::aktualizator
