#include "platform/emulated/x11_windows.h"

// Ours before Xlib's, whose macros (None, Status) would clash with names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_processes.h"

namespace kestrova::platform {
namespace {

// Xlib ends the program on a protocol error by default; a window that went
// away between two calls is an ordinary answer here.
int g_x_errors = 0;
int CountError(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}

class X11Windows : public WindowSystem {
 public:
  explicit X11Windows(Display* display) : display_(display) {
    XSetErrorHandler(CountError);
    wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    netWmPid_ = XInternAtom(display_, "_NET_WM_PID", False);
  }
  ~X11Windows() override { XCloseDisplay(display_); }

  // The display may show windows of programs of other machines (or of no
  // machine at all): only a window whose process runs a program of this
  // machine is found, as the process list finds only this machine's.
  std::optional<WindowHandle> FindWindowByClass(const std::string& className) override {
    Window root = DefaultRootWindow(display_);
    // Under a reparenting window manager the application's window is a
    // child of the frame the manager put around it: look one level down.
    for (Window top : Children(root)) {
      if (IsMachineWindow(top, className)) return top;
      for (Window inner : Children(top)) {
        if (IsMachineWindow(inner, className)) return inner;
      }
    }
    return std::nullopt;
  }

  void SendCloseRequest(WindowHandle window, int timeoutMs) override {
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = wmProtocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(wmDeleteWindow_);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, static_cast<Window>(window), False, NoEventMask, &event);
    XSync(display_, False);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  bool IsWindow(WindowHandle window) override {
    XWindowAttributes attributes;
    int before = g_x_errors;
    Status ok = XGetWindowAttributes(display_, static_cast<Window>(window), &attributes);
    XSync(display_, False);
    return ok != 0 && g_x_errors == before;
  }

  uint32_t WindowProcessId(WindowHandle window) override {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    uint32_t pid = 0;
    if (XGetWindowProperty(display_, static_cast<Window>(window), netWmPid_, 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1) {
      pid = static_cast<uint32_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
  }

 private:
  std::vector<Window> Children(Window parent) {
    Window rootReturn, parentReturn;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(display_, parent, &rootReturn, &parentReturn, &children, &count)) {
      out.assign(children, children + count);
    }
    if (children) XFree(children);
    return out;
  }

  bool IsMachineWindow(Window window, const std::string& className) {
    return HasClass(window, className) && RunsProgramOfMachine(WindowProcessId(window));
  }

  bool HasClass(Window window, const std::string& className) {
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(display_, window, &hint)) return false;
    bool equal = hint.res_class && strcasecmp(hint.res_class, className.c_str()) == 0;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return equal;
  }

  Display* display_;
  Atom wmProtocols_;
  Atom wmDeleteWindow_;
  Atom netWmPid_;
};

}  // namespace

std::unique_ptr<WindowSystem> MakeX11WindowSystem() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  Display* display = XOpenDisplay(name);
  if (!display) return nullptr;
  return std::make_unique<X11Windows>(display);
}

}  // namespace kestrova::platform
