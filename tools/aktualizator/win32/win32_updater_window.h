// The updater's window drawn with the Win32 controls, of class
// "TAktualizatorKV": the heading, the list of ticked groups with their
// states (a report-style list view, the state coloured as on Linux), the
// bytes bar while an archive arrives, the last and the next update. What it
// shows is the panel's (updater_panel.h); the close request ends the
// program's loop.
#pragma once

#include <windows.h>

#include <string>

#include "tools/aktualizator/updater_view.h"
#include "tools/aktualizator/win32/win32_loop.h"

namespace kestrova::aktualizator::win32 {

class Win32UpdaterWindow : public UpdaterView {
 public:
  /// The window, shown; Opened() is false when none could be made.
  explicit Win32UpdaterWindow(Win32Loop& loop);
  ~Win32UpdaterWindow() override;
  Win32UpdaterWindow(const Win32UpdaterWindow&) = delete;
  Win32UpdaterWindow& operator=(const Win32UpdaterWindow&) = delete;

  bool Opened() const { return window_ != nullptr; }
  HWND Handle() const { return window_; }
  bool SavePicture(const std::string& file) override;

 protected:
  void Draw() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void MakeControls();
  void Layout();
  void ShowLines();
  int TextHeight(HWND label, int width) const;
  LRESULT PaintListLine(LPARAM lParam);

  Win32Loop& loop_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HWND heading_ = nullptr;
  HWND groups_ = nullptr;
  HWND bytes_ = nullptr;
  HWND last_ = nullptr;
  HWND next_ = nullptr;
  int drawnLines_ = -1;
  int neededHeight_ = 0;
};

}  // namespace kestrova::aktualizator::win32
