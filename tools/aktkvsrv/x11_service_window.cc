/*
 * Gives the service an X11 window that stays unmapped and exists so that other programs can find
 * it and ask it to close. OpenServiceWindow connects to the display, labels the window with its
 * class, close protocol and process id, and hands connection and window over to the returned
 * object. Pump then turns a close message into the caller's stop flag.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "platform/host_processes.h"
#include "tools/aktkvsrv/service_identity.h"
#include "tools/aktkvsrv/service_window.h"

namespace kestrova::aktkvsrv {
namespace {

class X11ServiceWindow : public ServiceWindow {
 public:
  X11ServiceWindow(Display* display, Window window, Atom deleteWindow)
      : display_(display), window_(window), deleteWindow_(deleteWindow) {}
  // Both handles belong to this object; the window goes first because destroying it needs the open
  // connection.
  ~X11ServiceWindow() override {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void Pump(std::atomic<bool>& stop) override {
    // XNextEvent blocks on an empty queue, so XPending is asked first and the service loop gets
    // control back.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage &&
          static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
        stop = true;
      }
    }
  }

 private:
  Display* display_;
  Window window_;
  Atom deleteWindow_;
};

}  // namespace

std::unique_ptr<ServiceWindow> OpenServiceWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  int screen = DefaultScreen(display);
  // An unmapped top-level window, as a service's hidden message window.
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
  std::string name = kServiceName;
  std::string className = kWindowClass;
  XClassHint hint;
  hint.res_name = name.data();
  hint.res_class = className.data();
  XSetClassHint(display, window, &hint);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // Without this protocol a window manager sends no close message and may cut the connection
  // instead.
  XSetWMProtocols(display, window, &deleteWindow, 1);
  // The window names its process, so that a setup looks only at the
  // windows of its own machine's programs.
  long self = static_cast<long>(platform::CurrentProcessId());
  // Xlib takes items of format 32 as an array of long, whatever the width of long, hence the type
  // of self.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&self), 1);
  XFlush(display);
  return std::make_unique<X11ServiceWindow>(display, window, deleteWindow);
}

}  // namespace kestrova::aktkvsrv
