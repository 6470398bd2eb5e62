// Driving a modal window of the test's own thread from a second thread, as a
// person would: the window is found among the thread's windows by its
// caption, its controls are read and pressed with the messages a click
// sends. What the driver sees is kept and checked by the test once the
// window has closed.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::testing_support {

/// Whether windows can be made here (under Wine only with a display).
inline bool CanMakeWindows() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

inline std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

/// The visible top-level window of THREAD captioned CAPTION, waited for up
/// to MILLISECONDS; null when none came.
struct WindowSearch {
  const std::wstring* caption;
  HWND found;
};

inline BOOL CALLBACK MatchCaption(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  if (IsWindowVisible(window) && TextOf(window) == *search->caption) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

inline HWND WaitForWindow(DWORD thread, const std::wstring& caption, int milliseconds = 15000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    WindowSearch search{&caption, nullptr};
    EnumThreadWindows(thread, MatchCaption, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

/// Waits up to MILLISECONDS until WINDOW is hidden or gone.
inline bool WaitUntilClosed(HWND window, int milliseconds = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!IsWindow(window) || !IsWindowVisible(window)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

/// A child control as the driver saw it: its text, class, place in the
/// parent's client area and state.
struct SeenControl {
  int id = 0;
  std::wstring className;
  std::wstring text;
  RECT place{};
  bool enabled = false;
  bool visible = false;
};

struct ControlWalk {
  HWND parent;
  std::vector<SeenControl> seen;
};

inline BOOL CALLBACK SeeControl(HWND child, LPARAM data) {
  auto* walk = reinterpret_cast<ControlWalk*>(data);
  SeenControl control;
  control.id = GetDlgCtrlID(child);
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  control.className = name;
  control.text = TextOf(child);
  GetWindowRect(child, &control.place);
  MapWindowPoints(nullptr, walk->parent, reinterpret_cast<POINT*>(&control.place), 2);
  control.enabled = IsWindowEnabled(child);
  control.visible = IsWindowVisible(child);
  walk->seen.push_back(control);
  return TRUE;
}

/// Every control below PARENT, as it is now.
inline std::vector<SeenControl> ControlsOf(HWND parent) {
  ControlWalk walk{parent, {}};
  EnumChildWindows(parent, SeeControl, reinterpret_cast<LPARAM>(&walk));
  return walk.seen;
}

/// The control among CONTROLS with TEXT; null when none has it.
inline const SeenControl* FindControl(const std::vector<SeenControl>& controls,
                                      const std::wstring& text) {
  for (const SeenControl& control : controls) {
    if (control.text == text) return &control;
  }
  return nullptr;
}

/// Presses the button ID of WINDOW as a click does.
inline void Press(HWND window, int id) { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }

/// The control of THREAD that has the keyboard.
inline HWND FocusOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

/// Presses KEY on the control of THREAD that has the keyboard, as the
/// keyboard does (a posted key message), and gives the loop time for it.
inline void PressKey(DWORD thread, WPARAM key) {
  HWND focus = FocusOf(thread);
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

inline SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

}  // namespace kestrova::testing_support
