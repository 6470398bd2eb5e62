// Top-level windows on Windows: FindWindowW and the close request
// (WM_CLOSE through SendMessageTimeoutW), and for every program of the
// product a hidden window of its class, so that the setup finds and closes
// it whether or not it shows one.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/machine_windows.h"
#include "platform/processes.h"
#include "platform/real_facilities.h"
#include "platform/win32/stop_request.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

class Win32WindowSystem : public WindowSystem {
 public:
  std::optional<WindowHandle> FindWindowByClass(const std::string& className) override {
    HWND window = FindWindowW(Wide(className).c_str(), nullptr);
    if (!window) return std::nullopt;
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window));
  }

  void SendCloseRequest(WindowHandle window, int timeoutMs) override {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    DWORD_PTR result = 0;
    // A hung program does not hold the setup: the wait ends at the time-out.
    SendMessageTimeoutW(ToHwnd(window), WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                        static_cast<UINT>(timeoutMs < 0 ? 0 : timeoutMs), &result);
    // Handled: the window goes as its program ends, within what is left.
    while (::IsWindow(ToHwnd(window)) && std::chrono::steady_clock::now() < deadline) {
      Sleep(20);
    }
  }

  bool IsWindow(WindowHandle window) override { return window && ::IsWindow(ToHwnd(window)); }

  uint32_t WindowProcessId(WindowHandle window) override {
    DWORD pid = 0;
    if (!IsWindow(window) || !GetWindowThreadProcessId(ToHwnd(window), &pid)) return 0;
    return pid;
  }
};

// The hidden windows of this process, by class, each with the thread that
// runs its messages.
struct HiddenWindow {
  HWND window = nullptr;
  DWORD threadId = 0;
  std::thread thread;
};
std::mutex g_windowsMutex;
std::map<std::wstring, std::unique_ptr<HiddenWindow>> g_windows;

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // The close request is the program's stop request; a program without
    // one ends as it would on an interrupt.
    if (!RequestStop()) ExitProcess(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool IsClassName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// Makes the window on its own thread and runs its messages there until the
// registration ends; false when no window can be made (no display).
bool OpenHiddenWindow(const std::wstring& className, HiddenWindow& hidden) {
  std::mutex mutex;
  std::condition_variable made;
  bool done = false;
  hidden.thread = std::thread([&, className] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, className.c_str(), className.c_str(), WS_OVERLAPPED, 0, 0, 0,
                                  0, nullptr, nullptr, windowClass.hInstance, nullptr);
    {
      std::lock_guard lock(mutex);
      hidden.window = window;
      hidden.threadId = GetCurrentThreadId();
      done = true;
    }
    made.notify_one();
    if (!window) return;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    DestroyWindow(window);
    UnregisterClassW(className.c_str(), windowClass.hInstance);
  });
  std::unique_lock lock(mutex);
  made.wait(lock, [&] { return done; });
  if (hidden.window) return true;
  lock.unlock();
  hidden.thread.join();
  return false;
}

void CloseHiddenWindow(const std::filesystem::path& entry) {
  std::unique_ptr<HiddenWindow> hidden;
  {
    std::lock_guard lock(g_windowsMutex);
    auto found = g_windows.find(entry.wstring());
    if (found == g_windows.end()) return;
    hidden = std::move(found->second);
    g_windows.erase(found);
  }
  PostThreadMessageW(hidden->threadId, WM_QUIT, 0, 0);
  if (hidden->thread.joinable()) hidden->thread.join();
}

}  // namespace

std::unique_ptr<WindowSystem> MakeHostWindowSystem() {
  return std::make_unique<Win32WindowSystem>();
}

std::unique_ptr<WindowSystem> MakeMachineWindowSystem(std::unique_ptr<WindowSystem> display) {
  return display ? std::move(display) : std::make_unique<Win32WindowSystem>();
}

// The registration is the window itself; its entry names the class.
WindowRegistration WindowRegistration::Register(const std::string& className) {
  WindowRegistration registration;
  if (!IsClassName(className)) return registration;
  const std::wstring wideClass = Wide(className);
  auto hidden = std::make_unique<HiddenWindow>();
  {
    std::lock_guard lock(g_windowsMutex);
    if (g_windows.count(wideClass)) return registration;  // one window of a class a process
  }
  if (!OpenHiddenWindow(wideClass, *hidden)) return registration;
  std::lock_guard lock(g_windowsMutex);
  g_windows[wideClass] = std::move(hidden);
  registration.entry_ = wideClass;
  return registration;
}

WindowRegistration::~WindowRegistration() {
  if (!entry_.empty()) CloseHiddenWindow(entry_);
}

WindowRegistration::WindowRegistration(WindowRegistration&& other) noexcept
    : entry_(std::move(other.entry_)) {
  other.entry_.clear();
}

WindowRegistration& WindowRegistration::operator=(WindowRegistration&& other) noexcept {
  if (this != &other) {
    if (!entry_.empty()) CloseHiddenWindow(entry_);
    entry_ = std::move(other.entry_);
    other.entry_.clear();
  }
  return *this;
}

}  // namespace kestrova::platform
