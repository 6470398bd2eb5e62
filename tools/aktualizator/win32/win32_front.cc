/*
 * Joins the Win32 loop and the updater's window into one front, and falls back to the loop alone,
 * with a null view, when there is no display or the window could not be opened.
 */
#include "tools/aktualizator/win32/win32_front.h"

#include "tools/aktualizator/win32/win32_loop.h"
#include "tools/aktualizator/win32/win32_updater_window.h"

namespace kestrova::aktualizator::win32 {
namespace {

class Win32Front : public UpdaterFront {
 public:
  explicit Win32Front(bool hasDisplay) {
    if (!hasDisplay) return;
    window_ = std::make_unique<Win32UpdaterWindow>(loop_);
    if (!window_->Opened()) {
      window_.reset();  // the desktop shows no window: headless
      return;
    }
    loop_.SetWindow(window_->Handle());
  }

  UpdaterLoop& Loop() override { return loop_; }
  UpdaterView* View() override { return window_.get(); }
  bool WindowIsOfTheClass() const override { return true; }
  int Run() override { return loop_.Run(); }

 private:
  // Declared before the window, which keeps a reference to it: the loop is made first and
  // destroyed last.
  Win32Loop loop_;
  std::unique_ptr<Win32UpdaterWindow> window_;
};

}  // namespace

std::unique_ptr<UpdaterFront> MakeWin32Front(bool hasDisplay) {
  return std::make_unique<Win32Front>(hasDisplay);
}

}  // namespace kestrova::aktualizator::win32
