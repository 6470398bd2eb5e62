"""A virtual X display with a window manager, and a person at it.

Starts Xvfb and openbox, runs programs on that display, and works them only
from outside, as a person would: keys and clicks through xdotool, the screen
through screenshots, window titles through xprop. Used by the wizard's GUI
tests and by scripts/render-pictures.sh.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


class XSession:
    """Xvfb + openbox on a display of their own; stopped by close()."""

    def __init__(self, width=1024, height=768):
        read_fd, write_fd = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as reader:
            while not number.endswith(b"\n"):
                chunk = reader.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        self._config = tempfile.mkdtemp(prefix="kv_openbox_")
        self._wm = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", self._write_openbox_config()],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        # A loaded machine (the suite runs two tests at once) may take a while.
        try:
            self._wait(lambda: self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                         check=False).find("window id") >= 0, 60,
                       "openbox did not start")
        except BaseException:
            self.close()
            raise

    def _write_openbox_config(self):
        # Openbox's own defaults, with new windows given the focus.
        path = os.path.join(self._config, "rc.xml")
        with open(path, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0"?>\n<openbox_config '
                      'xmlns="http://openbox.org/3.4/rc"><focus><focusNew>yes</focusNew>'
                      '<followMouse>no</followMouse></focus>'
                      # The window manager's own close key, as in its shipped setup.
                      '<keyboard><keybind key="A-F4"><action name="Close"/></keybind>'
                      '</keyboard></openbox_config>\n')
        return path

    def close(self):
        for process in (self._wm, self._xvfb):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        shutil.rmtree(self._config, ignore_errors=True)

    # Running things on the display.

    def _run(self, args, check=True):
        result = subprocess.run(args, env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, check=False)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args[0]} failed: {' '.join(args)}")
        return result.stdout

    @staticmethod
    def _wait(condition, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.1)
        raise TimeoutError(what)

    def start(self, args, env=None):
        """Starts a program on the display (its own session, no terminal)."""
        full = dict(self.env)
        full.update(env or {})
        return subprocess.Popen(args, env=full, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)

    # Windows.

    def find_window(self, title, timeout=30):
        """The id of the visible window whose title is exactly TITLE."""
        pattern = "^" + re.escape(title) + "$"

        def search():
            ids = self._run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                            check=False).split()
            return ids[-1] if ids else None
        return self._wait(search, timeout, f"no window titled {title!r}")

    def windows(self, title):
        """The ids of the visible windows whose title is exactly TITLE."""
        pattern = "^" + re.escape(title) + "$"
        return self._run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                         check=False).split()

    def window_gone(self, title, timeout=30):
        pattern = "^" + re.escape(title) + "$"
        self._wait(lambda: not self._run(["xdotool", "search", "--onlyvisible", "--name",
                                          pattern], check=False).split(),
                   timeout, f"window {title!r} still open")

    def title(self, window):
        """The window's _NET_WM_NAME, the title the window manager shows."""
        out = self._run(["xprop", "-id", window, "_NET_WM_NAME"])
        match = re.search(r'= "(.*)"\s*$', out)
        return match.group(1).encode("latin-1", "backslashreplace").decode(
            "unicode_escape").encode("latin-1").decode("utf-8") if match else ""

    def geometry(self, window):
        """(x, y, width, height) of the window's inside on the screen."""
        out = self._run(["xwininfo", "-id", window])
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    # A person's hands.

    def activate(self, window):
        """Brings WINDOW to the front with the keyboard, as a click on its title would."""
        self._run(["xdotool", "windowactivate", "--sync", window], check=False)
        time.sleep(0.3)

    def keys(self, *names):
        for name in names:
            self._run(["xdotool", "key", "--clearmodifiers", name])
            time.sleep(0.25)

    def type(self, text):
        """Types TEXT (Polish letters included) into the focused control."""
        self._run(["xdotool", "type", "--clearmodifiers", "--delay", "40", text])
        time.sleep(0.25)

    def click(self, window, x, y):
        """A left click at X, Y inside the window."""
        left, top, _, _ = self.geometry(window)
        self._run(["xdotool", "mousemove", "--sync", str(left + x), str(top + y)])
        self._run(["xdotool", "click", "1"])
        time.sleep(0.3)

    def clipboard(self, selection="CLIPBOARD", timeout=5):
        """The text of the display's clipboard (what Ctrl+C copied) or, with
        "PRIMARY", of the text last selected with the mouse, as UTF-8."""
        return _read_clipboard(self.display, selection, timeout)

    def drag(self, window, x0, y0, x1, y1):
        """Presses the left button at X0, Y0 inside WINDOW and lets go at X1, Y1."""
        left, top, _, _ = self.geometry(window)
        self._run(["xdotool", "mousemove", "--sync", str(left + x0), str(top + y0)])
        time.sleep(0.2)
        self._run(["xdotool", "mousedown", "1"])
        time.sleep(0.2)
        # As a hand moves: in steps, slowly enough to be followed.
        for step in range(1, 11):
            self._run(["xdotool", "mousemove", "--sync", str(left + x0 + (x1 - x0) * step // 10),
                       str(top + y0 + (y1 - y0) * step // 10)])
            time.sleep(0.05)
        self._run(["xdotool", "mouseup", "1"])
        time.sleep(0.3)

    # A person's eyes.

    def screenshot(self, path, window=None):
        """The screen (or only WINDOW's inside) as a PNG at PATH."""
        whole = path + ".screen.png"
        self._run(["import", "-window", "root", whole])
        if window is None:
            os.replace(whole, path)
            return path
        x, y, width, height = self.geometry(window)
        subprocess.run(["convert", whole, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                        path], check=True)
        os.remove(whole)
        return path


def _read_clipboard(display, selection, timeout):
    # Asks the clipboard's owner for its text, as any program pasting does.
    import ctypes
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [
        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open " + display)
    try:
        window = x11.XCreateSimpleWindow(dpy, x11.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        clipboard = x11.XInternAtom(dpy, selection.encode(), 0)
        utf8 = x11.XInternAtom(dpy, b"UTF8_STRING", 0)
        target = x11.XInternAtom(dpy, b"KV_CLIP", 0)
        x11.XConvertSelection(dpy, clipboard, utf8, target, window, 0)
        event = (ctypes.c_long * 24)()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not x11.XPending(dpy):
                time.sleep(0.05)
                continue
            x11.XNextEvent(dpy, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] != 31:  # SelectionNotify
                continue
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, rest, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            x11.XGetWindowProperty(dpy, window, target, 0, 1 << 20, 1, 0, ctypes.byref(kind),
                                   ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(rest),
                                   ctypes.byref(data))
            if not data.value:
                return ""
            text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
            x11.XFree(data)
            return text
        raise TimeoutError("the clipboard did not answer")
    finally:
        x11.XCloseDisplay(dpy)


def end_programs_below(root, settle=1.5, timeout=15):
    """Ends every program running from a file below ROOT (a machine).

    A program the setup started detached may come up a moment after the
    setup has ended (the service manager starts the updater service), so the
    machine is watched until it has stayed empty for SETTLE seconds.
    """
    root = os.path.realpath(root) + os.sep
    deadline = time.monotonic() + timeout
    quiet_since = time.monotonic()
    while time.monotonic() < deadline:
        found = False
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                exe = os.readlink(f"/proc/{pid}/exe").removesuffix(" (deleted)")
            except OSError:
                continue
            if exe.startswith(root):
                found = True
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except OSError:
                    pass
        if found:
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since >= settle:
            return
        time.sleep(0.1)


_terminated = False


def stop_on_termination():
    """Turns SIGTERM (a time limit, an interrupted run) into SystemExit, so
    that the finally blocks and tearDowns end what was started."""
    def stop(_signal, _frame):
        global _terminated
        _terminated = True
        # A second request must not cut the clean-up short.
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        raise SystemExit(1)
    signal.signal(signal.SIGTERM, stop)


def terminated():
    """True once SIGTERM came: nothing new is to be started."""
    return _terminated


def region_mean(png, x, y, width, height):
    """The mean grey level (0..1) of a rectangle of a PNG."""
    out = subprocess.run(["convert", png, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return float(out)


def region_colours(png, x, y, width, height):
    """How many distinct colours a rectangle of a PNG holds."""
    out = subprocess.run(["convert", png, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-format", "%k", "info:"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return int(out)
