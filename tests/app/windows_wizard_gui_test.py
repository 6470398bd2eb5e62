"""The Windows wizard as a person meets it, under Wine.

The real Instalator.exe runs in a Wine prefix made for the run, on a
virtual X display with a window manager (Xvfb + openbox, as the Linux
wizard's test has them, tests/support/x_session.py), against the Linux demo
data server on loopback. It is worked only from outside: keys and clicks,
screenshots, window titles; the machine afterwards is read through
Windows' own interfaces as the Windows end-to-end test reads it
(windows_end_to_end_test.py: `wine reg query`, the prefix's drive_c,
machine_probe.exe).

    python3 tests/app/windows_wizard_gui_test.py --linux-bin build/bin \\
        --windows-bin build-win/bin --work DIR [--pictures DIR]

With --pictures the pages are saved there under their README names.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import windows_end_to_end_test as e2e  # noqa: E402
from x_session import XSession, region_colours, region_mean  # noqa: E402

OPTIONS = None
DATA = "C:\\ProgramData\\Kestrova\\"
INSTALL = "C:\\Program Files (x86)\\Norvik\\Kestrova\\"
# Places inside the window's client area, from its page layout.
SLOT = (563, 283)  # the button slot: "instaluj >>>", then each "dalej >>>"
ADVANCED_BOX = (213, 224)
FOLDER_ICON = (478, 195)
DIRECTORY_EDIT = (300, 192)
LIST_HEADER = (95, 72, 200, 14)
FIRST_ROWS = ((200, 100), (200, 117))


class WizardSession:
    """The display, the prefix, the demo server and the setup of one test."""

    def __init__(self, name, faults=()):
        self.work = os.path.join(os.path.abspath(OPTIONS.work), name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.x = XSession()
        self.wine = e2e.WineMachine(self.work, os.path.abspath(OPTIONS.windows_bin))
        self.server = None
        self.setup = None
        self.offset = (0, 0)
        try:
            # The prefix is made on the display, so Wine's desktop has one.
            status, text = e2e.run_to_file(
                ["bash", e2e.WINE_RUN, "--prefix", self.wine.prefix, "--start"],
                dict(self.x.env, KESTROVA_WINE_DISPLAY="1", WINEDEBUG="-all"),
                os.path.join(self.work, "start.out"), 300)
            if status != 0:
                raise RuntimeError("the Wine prefix could not be made: " + text)
            self.wine.wine("reg", "add", "HKCU\\Software\\Wine\\WineBrowser", "/v", "Browsers",
                           "/d", "true", "/f")
            self.server, self.host = self.start_server(faults)
        except BaseException:
            self.close()
            raise

    def start_server(self, faults):
        # The Windows viewer and updater are published as the program files.
        programs = [os.path.join(os.path.abspath(OPTIONS.windows_bin), name)
                    for name in e2e.COMPANIONS]
        if not faults:
            return e2e.start_server(os.path.abspath(OPTIONS.linux_bin), self.work, programs)
        # The demo server with its faults (an archive trickling in).
        self.server_log = os.path.join(self.work, "requests.log")
        args = [os.path.join(os.path.abspath(OPTIONS.linux_bin), "dataserver"), "--port", "0",
                "--groups", "3", "--instruments", "4", "--days", "30", "--log",
                self.server_log]
        for fault in faults:
            args += ["--fault", fault]
        for program in programs:
            args += ["--component", program]
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   text=True, start_new_session=True)
        host = process.stdout.readline().strip().rsplit("//", 1)[1]
        return process, host

    def requests(self, path):
        try:
            with open(self.server_log, encoding="utf-8") as log:
                return sum(1 for line in log if path in line)
        except OSError:
            return 0

    def start_wizard(self, delay_ms=2000, arguments=(), title="Setup"):
        env = {"KESTROVA_WINE_DISPLAY": "1", "WINEDEBUG": "-all", "WINEPREFIX": self.wine.prefix,
               "KESTROVA_DATA_SERVER": self.host, "KESTROVA_TEST_FINISH_DELAY_MS": str(delay_ms)}
        self.out = open(os.path.join(self.work, "setup.out"), "wb")
        full = dict(self.x.env, **env)
        self.setup = subprocess.Popen(
            ["bash", e2e.WINE_RUN, "--prefix", self.wine.prefix,
             os.path.join(self.wine.windows_bin, "Instalator.exe"), *arguments],
            env=full, stdin=subprocess.DEVNULL, stdout=self.out, stderr=subprocess.STDOUT,
            start_new_session=True)
        window = self.x.find_window(title, 120)
        time.sleep(1.5)
        if title != "Setup":
            return window
        # The window's inside: Wine draws the tool window's frame and caption.
        _, _, width, height = self.x.geometry(window)
        border = (width - 605) // 2
        self.offset = (border, height - 302 - border)
        return window

    def click(self, window, x, y):
        self.x.click(window, x + self.offset[0], y + self.offset[1])

    def shot(self, path, window):
        self.x.activate(window)
        return self.x.screenshot(path, window)

    def inside(self, png, x, y, width, height):
        """The region X, Y, WIDTH, HEIGHT of the client area in PNG's terms."""
        return png, x + self.offset[0], y + self.offset[1], width, height

    def close(self):
        if self.setup and self.setup.poll() is None:
            self.setup.kill()
            self.setup.wait()
        if self.server:
            self.server.kill()
            self.server.wait()
        self.wine.stop(keep=False)
        self.x.close()


class WindowsWizardGuiTest(unittest.TestCase):
    def setUp(self):
        self.session = None
        self.shots = os.path.join(os.path.abspath(OPTIONS.work), "shots-" + self._testMethodName)
        shutil.rmtree(self.shots, ignore_errors=True)
        os.makedirs(self.shots)

    def tearDown(self):
        if self.session:
            self.session.close()

    def shot(self, name, window, picture=None):
        path = self.session.shot(os.path.join(self.shots, name + ".png"), window)
        if picture and OPTIONS.pictures:
            os.makedirs(OPTIONS.pictures, exist_ok=True)
            shutil.copyfile(path, os.path.join(OPTIONS.pictures, picture + ".png"))
        return path

    def accept_agreement_by_keyboard(self, picture=None):
        x = self.session.x
        agreement = x.find_window("Umowa Licencyjna.")
        self.assertEqual(x.title(agreement), "Umowa Licencyjna.")
        time.sleep(0.8)
        if picture:
            self.shot("agreement", agreement, picture)
        # From the text Tab goes to its scroll bar, then to the selected radio
        # button ("Nie Akceptuję !!!"); Up selects "Akceptuję", Tab goes on to
        # "Dalej >>>", Enter presses it.
        x.keys("Tab", "Tab", "Up", "Tab", "Return")
        x.window_gone("Umowa Licencyjna.")

    def wait_for_finish_page(self, window, timeout=180):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            png = self.shot("waiting", window)
            if region_mean(*self.session.inside(png, *LIST_HEADER)) < 0.35:
                time.sleep(1)
                return window
            time.sleep(0.5)
        self.fail("the finish page did not come")

    def check_machine(self, install=INSTALL, groups=e2e.GROUPS):
        """The machine as the Windows end-to-end test reads it."""
        checks = e2e.Checks()
        if install == INSTALL:
            e2e.check_registry(checks, self.session.wine, "windows")
        log = e2e.read_bytes(self.session.wine.host_path(DATA + "install.log")).decode("cp1250")
        checks.expect("Nie pobrano plików programu" not in log,
                      "install.log names program files not arrived")
        installed = install.lower()[3:].replace("\\", "/").replace("program files (x86)",
                                                                    "program files")
        files = e2e.product_files(self.session.wine.drive_c)
        for program in e2e.COMPANIONS:
            checks.expect(installed + program.lower() in files, "%s is not installed in %s"
                          % (program, install), "files")
        for group in groups:
            key = "programdata/kestrova/data/%s/data.db" % group.lower()
            checks.expect(key in files, "%s: no data.db" % group, "files")
        links = sorted(k for k in files if k.endswith(".lnk"))
        checks.expect(len(links) == 7, "%d shortcuts, not 7: %s" % (len(links), links))
        status, text = self.session.wine.probe("links", *[
            "C:\\" + os.path.relpath(files[k], self.session.wine.drive_c).replace("/", "\\")
            for k in links])
        read = [line.split("\t") for line in text.splitlines() if "\t" in line]
        checks.expect(status == 0 and len(read) == len(links), "the shell read %d of %d shortcuts"
                      % (len(read), len(links)))
        for fields in read:
            checks.expect(fields[1].lower().startswith(install.lower()),
                          "the shortcut %s points to %s" % (fields[0], fields[1]))
        state = 0
        for _ in range(60):
            state = self.session.wine.service_state()
            if state == 4:
                break
            time.sleep(0.25)
        checks.expect(state == 4, "the updater service's state is %d, not running" % state)
        self.assertEqual(checks.failures, [])
        return files

    def test_simple_path_by_keyboard_alone(self):
        self.session = WizardSession("simple")
        x = self.session.x
        window = self.session.start_wizard()
        self.assertEqual(x.title(window), "Setup")
        self.shot("page1", window, "windows-prosta-1-start")
        # Page 1: Tab goes to "zamknij", then to "instaluj >>>".
        x.keys("Tab", "Tab")
        self.shot("page1-focus", window)
        x.keys("Return")
        self.accept_agreement_by_keyboard("windows-umowa")
        time.sleep(2)
        self.shot("download", window, "windows-prosta-6-pobieranie")
        self.wait_for_finish_page(window)
        self.shot("finish", window, "windows-prosta-7-koniec")
        # The finish page: the focus is on the run box (Space unticks it, so
        # no viewer starts), Tab goes to "zamknij", Enter closes.
        x.keys("space", "Tab")
        self.shot("finish-focus", window)
        x.keys("Return")
        self.assertEqual(self.session.setup.wait(60), 0)
        self.check_machine()

    def test_advanced_path_with_the_folder_picker_and_two_groups_unticked(self):
        self.session = WizardSession("advanced")
        x = self.session.x
        window = self.session.start_wizard()
        self.session.click(window, *ADVANCED_BOX)
        self.session.click(window, *SLOT)  # "instaluj >>>"
        self.accept_agreement_by_keyboard()
        time.sleep(0.8)
        self.shot("page2", window, "windows-zaawansowana-2-skroty-i-katalog")
        # The folder picker opens at the choice's deepest folder that exists
        # ("C:\Program Files (x86)"); Enter takes it.
        self.session.click(window, *FOLDER_ICON)
        picker = x.find_window("Select a directory")
        self.assertEqual(x.title(picker), "Select a directory")
        time.sleep(1)
        self.shot("picker", picker, "windows-wybor-katalogu")
        x.keys("Return")
        x.window_gone("Select a directory")
        self.session.click(window, *SLOT)  # "dalej >>>" to the connection page
        time.sleep(0.8)
        self.shot("page3", window, "windows-zaawansowana-3-polaczenie")
        self.session.click(window, *SLOT)  # "dalej >>>": the installation
        self.shot("page4", window, "windows-zaawansowana-4-instalacja")
        deadline = time.monotonic() + 60
        while True:
            page5 = self.shot("page5", window)
            if region_mean(*self.session.inside(page5, *LIST_HEADER)) > 0.6:
                break
            self.assertLess(time.monotonic(), deadline, "no group list")
            time.sleep(0.5)
        time.sleep(0.5)
        self.shot("page5", window, "windows-zaawansowana-5-dane")
        # Untick the first two groups (rows under the list's header).
        for row in FIRST_ROWS:
            self.session.click(window, *row)
        self.shot("page5-unticked", window)
        self.session.click(window, *SLOT)  # "dalej >>>": the download
        self.wait_for_finish_page(window)
        # This path is the mouse's: "zamknij" of the finish page stands in
        # the button slot.
        self.session.click(window, *SLOT)
        self.assertEqual(self.session.setup.wait(60), 0)
        files = self.check_machine(install="C:\\Program Files (x86)\\Kestrova\\",
                                   groups=e2e.GROUPS[2:])
        for group in e2e.GROUPS[:2]:
            self.assertNotIn("programdata/kestrova/data/%s/data.db" % group.lower(), files)
        self.assertIn("program files/kestrova/aktkvsrv.exe", files)

    def test_server_gone_during_the_download(self):
        self.session = WizardSession("server-gone", faults=["get_zip_dane_pro.php=trickle:500*4"])
        x = self.session.x
        window = self.session.start_wizard(delay_ms=1000)
        x.keys("Tab", "Tab", "Return")
        self.accept_agreement_by_keyboard()
        deadline = time.monotonic() + 60
        while self.session.requests("get_zip_dane_pro.php") == 0:
            self.assertLess(time.monotonic(), deadline, "no archive was asked for")
            time.sleep(0.2)
        time.sleep(1)
        self.session.server.kill()
        self.session.server.wait()
        self.session.server = None
        self.wait_for_finish_page(window)
        finish = self.shot("finish", window, "windows-czesciowo-7-koniec")
        # The line under the thanks names what did not arrive.
        self.assertGreater(region_colours(*self.session.inside(finish, 102, 190, 490, 50)), 4,
                           "the finish page names nothing")
        x.keys("space", "Tab")
        self.shot("finish-focus", window)
        x.keys("Return")
        self.assertEqual(self.session.setup.wait(60), 0)
        log = e2e.read_bytes(self.session.wine.host_path(DATA + "install.log")).decode("cp1250")
        self.assertIn("Nie pobrano danych grup: Akcje, Fundusze_Inwestycyjne, Indexy_GPW.", log)

    def test_window_titles_are_exact(self):
        self.session = WizardSession("titles")
        x = self.session.x
        window = self.session.start_wizard()
        self.assertEqual(x.title(window), "Setup")
        # Ctrl+Alt+T, then "Pokaz log" shows the update notice first.
        x.keys("ctrl+alt+t")
        self.session.click(window, 125, 284)
        notice = x.find_window("Aktualizacja")
        self.assertEqual(x.title(notice), "Aktualizacja")
        time.sleep(0.8)
        self.shot("notice", notice, "windows-aktualizacja")
        x.keys("Return")  # "Zamknij"
        x.window_gone("Aktualizacja")
        time.sleep(0.8)
        self.shot("log", window, "windows-log-instalacji")
        # Alt+F4 does what page 1's "zamknij" does.
        x.keys("alt+F4")
        self.assertEqual(self.session.setup.wait(60), 0)

    def test_repair_on_a_display_ends_with_the_update_notice(self):
        # As on Linux: no wizard; the installation runs by itself and the
        # update notice is the one window shown.
        self.session = WizardSession("repair")
        x = self.session.x
        notice = self.session.start_wizard(delay_ms=200, arguments=["/Repair"],
                                           title="Aktualizacja")
        self.assertEqual(x.windows("Setup"), [])
        # "Zamknij" (578, 318, 75 × 25 in the notice's inside), pressed with
        # the mouse: the updater the setup started showed its window and took
        # the keyboard while the notice came.
        _, _, width, height = x.geometry(notice)
        border = (width - 676) // 2
        x.click(notice, border + 615, height - 351 - border + 330)
        self.assertEqual(self.session.setup.wait(60), 0)
        self.check_machine()


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux-bin", required=True)
    parser.add_argument("--windows-bin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--pictures")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
