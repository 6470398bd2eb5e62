"""The real wizard as a person meets it.

The real Instalator runs on a virtual X display with a window manager
against the real demo data server (slowed down where the test needs to see
the download). It is worked only from outside: keys and clicks, screenshots,
window titles; what lands on the machine is read from its files.

    python3 tests/app/wizard_gui_test.py BIN_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from x_session import (XSession, end_programs_below, region_colours,  # noqa: E402
                       region_mean, stop_on_termination, terminated)

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
DATA = "drive_c/ProgramData/Kestrova"

# Places on the wizard's window (its inside), from its page layout.
PROGRESS = (95, 247, 506, 18)
LIST_HEADER = (95, 72, 200, 14)
FINISH_FIRST_LINE = (102, 98, 320, 16)
FINISH_RUN_LINE = (142, 240, 220, 24)
SLOT = (563, 283)  # the button slot: "instaluj >>>", then each "dalej >>>"
DIRECTORY_EDIT = (300, 192)  # KatalogEXE on the directory page
FOLDER_ICON = (478, 195)
SHORTCUTS = [
    "drive_c/Users/Public/Desktop/Kestrova.lnk",
    "drive_c/ProgramData/Microsoft/Windows/Start Menu/Kestrova.lnk",
    "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrova/Kestrova.lnk",
    "drive_c/ProgramData/Microsoft/Internet Explorer/Quick Launch/Kestrova.lnk",
]


class DataServer:
    """The demo data server with the product's programs as its components."""

    def __init__(self, *faults, groups=4):
        args = [os.path.join(BIN, "dataserver"), "--port", "0", "--groups", str(groups),
                "--instruments", "6", "--days", "200"]
        for program in ("Kestro.exe", "Aktualizator.exe", "AktKVSRV.exe"):
            args += ["--component", os.path.join(BIN, program)]
        for fault in faults:
            args += ["--fault", fault]
        self.log = tempfile.mktemp(prefix="kv_gui_requests_")
        args += ["--log", self.log]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                        text=True, start_new_session=True)
        self.host = self.process.stdout.readline().strip().rsplit("//", 1)[1]

    def requests(self, path):
        """How many requests for the file PATH arrived so far."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return sum(1 for line in log if "\tpath=/Mody/PRO/" + path in line)
        except OSError:
            return 0

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.process.stdout.close()
        if os.path.exists(self.log):
            os.remove(self.log)


def text_colour(png, x, y, width, height):
    """(red, green/red) of the light text in a rectangle of the blue page:
    the background has no red or green, so their ratio is the text's own
    (white 1.0, the warning colour about 0.85, the failure red about 0.36)."""
    out = subprocess.run(["convert", png, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-format", "%[fx:mean.r] %[fx:mean.g]", "info:"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    red, green = float(out[0]), float(out[1])
    return red, (green / red if red > 0 else 0.0)


def brightest_red(png, x, y, width, height):
    out = subprocess.run(["convert", png, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-format", "%[fx:maxima.r]", "info:"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return float(out)


class WizardGuiTest(unittest.TestCase):
    def setUp(self):
        if terminated():
            self.skipTest("the run was ended")
        self.x = XSession()
        self.root = tempfile.mkdtemp(prefix="kv_gui_machine_")
        self.shots = tempfile.mkdtemp(prefix="kv_gui_shots_")
        self.server = None
        self.setup = None

    def tearDown(self):
        # A folder made unwritable by a test is given back to be removed.
        subprocess.run(["chattr", "-R", "-i", self.root], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        if self.setup and self.setup.poll() is None:
            self.setup.kill()
            self.setup.wait()
        end_programs_below(self.root)
        if self.server:
            self.server.stop()
        self.x.close()
        shutil.rmtree(self.root, ignore_errors=True)
        if os.environ.get("KESTROVA_KEEP_SHOTS"):
            print("screenshots in", self.shots)
        else:
            shutil.rmtree(self.shots, ignore_errors=True)

    def start_wizard(self, *args, delay_ms=2000):
        env = {"KESTROVA_ROOT": self.root, "KESTROVA_DATA_SERVER": self.server.host,
               "KESTROVA_TEST_FINISH_DELAY_MS": str(delay_ms), "BROWSER": "true"}
        self.setup = self.x.start([os.path.join(BIN, "Instalator"), *args], env)
        window = self.x.find_window("Setup")
        time.sleep(0.8)
        return window

    def shot(self, name, window=None):
        # The programs the setup starts open windows of their own; the person
        # keeps the wizard in front to follow it.
        if window is not None:
            self.x.activate(window)
        return self.x.screenshot(os.path.join(self.shots, name + ".png"), window)

    def accept_agreement_by_keyboard(self):
        agreement = self.x.find_window("Umowa Licencyjna.")
        self.assertEqual(self.x.title(agreement), "Umowa Licencyjna.")
        time.sleep(0.5)
        text = (10, 60, 700, 200)
        before = region_mean(self.shot("agreement", agreement), *text)
        self.x.keys("Down", "Down", "Page_Down")
        after = region_mean(self.shot("agreement-scrolled", agreement), *text)
        self.assertNotEqual(before, after, "the arrow keys did not scroll the agreement")
        # Tab reaches "Akceptuję", Space ticks it, Tab reaches "Dalej >>>".
        self.x.keys("Tab", "space", "Tab", "Return")
        self.x.window_gone("Umowa Licencyjna.")

    def wait_for_finish_page(self, window, timeout=120):
        # The finish page replaces the download list with the blue background.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if region_mean(self.shot("waiting", window), *LIST_HEADER) < 0.35:
                time.sleep(1)
                return self.shot("finish", window)
            time.sleep(0.5)
        self.fail("the finish page did not come")

    def watch_progress(self, window, seconds):
        """Samples of the progress bar: (visible, grey mean) every half second."""
        samples = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            png = self.shot("download", window)
            if region_mean(png, *LIST_HEADER) > 0.6:  # the download list is in view
                samples.append((region_colours(png, *PROGRESS) > 20,
                                region_mean(png, *PROGRESS)))
            time.sleep(0.5)
        return samples

    def test_simple_path_by_keyboard_alone(self):
        # Each archive comes in ten pieces 400 ms apart: the bar can be seen grow.
        self.server = DataServer("get_zip_dane_pro.php=trickle:500*4")
        window = self.start_wizard()
        self.assertEqual(self.x.title(window), "Setup")
        # Page 1: Tab goes to "zamknij", then to "instaluj >>>"; nothing of
        # the hidden pages is reached on the way.
        self.x.keys("Tab", "Tab")
        self.shot("page1-focus", window)
        self.x.keys("Return")
        self.accept_agreement_by_keyboard()

        samples = self.watch_progress(window, 8)
        self.assertTrue(samples, "the download page was not seen")
        self.assertTrue(all(visible for visible, _ in samples),
                        "the progress bar is not in view during the download")
        grew = any(later < earlier - 0.04 for (_, earlier), (_, later) in zip(samples, samples[1:]))
        self.assertTrue(grew, f"the progress bar did not grow: {samples}")

        self.wait_for_finish_page(window)
        # The finish page: the focus is on the run box (Space unticks it),
        # Tab goes to "zamknij", Enter closes.
        self.x.keys("space", "Tab")
        self.shot("finish-focus", window)
        self.x.keys("Return")
        self.assertEqual(self.setup.wait(30), 0)
        for shortcut in SHORTCUTS:
            self.assertTrue(os.path.exists(os.path.join(self.root, shortcut)), shortcut)
        with open(os.path.join(self.root, DATA, "install.log"), encoding="cp1250") as log:
            self.assertNotIn("Nie pobrano", log.read())

    def test_server_gone_during_the_download(self):
        self.server = DataServer("get_zip_dane_pro.php=trickle:500*4", groups=3)
        window = self.start_wizard(delay_ms=1000)
        self.x.keys("Tab", "Tab", "Return")
        self.accept_agreement_by_keyboard()
        # The first group is on its way: the server goes away.
        deadline = time.monotonic() + 30
        while self.server.requests("get_zip_dane_pro.php") == 0:
            self.assertLess(time.monotonic(), deadline, "no archive was asked for")
            time.sleep(0.2)
        time.sleep(1)
        self.server.process.kill()
        self.server.process.wait()
        finish = self.wait_for_finish_page(window)
        # The line under the thanks names what did not arrive.
        self.assertGreater(region_colours(finish, 102, 190, 490, 50), 4,
                           "the finish page names nothing")
        # Not "pomyślnie": the first line says something is missing, in the
        # warning colour.
        red, ratio = text_colour(finish, *FINISH_FIRST_LINE)
        self.assertTrue(red > 0.05 and 0.7 < ratio < 0.95,
                        f"the first line is not a warning: {red} {ratio}")
        self.x.keys("space", "Tab", "Return")
        self.assertEqual(self.setup.wait(30), 0)
        with open(os.path.join(self.root, DATA, "install.log"), encoding="cp1250") as log:
            text = log.read()
        self.assertIn("Nie pobrano danych grup: Akcje, Fundusze_Inwestycyjne, Indexy_GPW.",
                      text)

    def test_unattended_repair_with_the_server_gone_ends_three(self):
        self.server = DataServer("get_zip_dane_pro.php=trickle:500*4", groups=3)
        env = {"KESTROVA_ROOT": self.root, "KESTROVA_DATA_SERVER": self.server.host,
               "KESTROVA_ASSUME": "yes", "KESTROVA_TEST_FINISH_DELAY_MS": "200",
               "BROWSER": "true"}
        self.setup = self.x.start([os.path.join(BIN, "Instalator"), "/Repair"], env)
        deadline = time.monotonic() + 30
        while self.server.requests("get_zip_dane_pro.php") == 0:
            self.assertLess(time.monotonic(), deadline, "no archive was asked for")
            time.sleep(0.2)
        self.server.process.kill()
        self.server.process.wait()
        self.assertEqual(self.setup.wait(60), 3)

    def test_advanced_path_with_the_folder_picker_and_two_groups_unticked(self):
        self.server = DataServer(groups=4)
        window = self.start_wizard()
        self.x.click(window, 290, 224)  # "Instalacja zaawansowana"
        self.x.click(window, 563, 283)  # "instaluj >>>"
        agreement = self.x.find_window("Umowa Licencyjna.")
        time.sleep(0.5)
        self.x.click(agreement, 340, 537)  # "Akceptuję"
        self.x.click(agreement, 739, 555)  # "Dalej >>>"
        self.x.window_gone("Umowa Licencyjna.")
        self.shot("page2", window)
        # The folder picker opens at the choice's deepest folder that exists
        # ("C:\Program Files"), not selected; Space selects it, "Wybierz" takes it.
        self.x.click(window, 478, 195)
        picker = self.x.find_window("Select a directory")
        time.sleep(0.5)
        self.shot("picker", picker)
        self.x.keys("space", "Return")
        self.x.window_gone("Select a directory")
        self.x.click(window, 563, 283)  # "dalej >>>" to the connection page
        self.x.click(window, 563, 283)  # "dalej >>>": the installation
        time.sleep(3)
        page5 = self.shot("page5", window)
        self.assertGreater(region_mean(page5, *LIST_HEADER), 0.6, "no group list")
        # Untick the first two groups (rows under the list's header).
        self.x.click(window, 200, 100)
        self.x.click(window, 200, 118)
        self.shot("page5-unticked", window)
        self.x.click(window, 563, 283)  # "dalej >>>": the download
        self.wait_for_finish_page(window)
        self.x.keys("space", "Tab", "Return")
        self.assertEqual(self.setup.wait(30), 0)
        installed = os.path.join(self.root, "drive_c/Program Files/Kestrova")
        self.assertTrue(os.path.exists(os.path.join(installed, "Kestro.exe")))
        data = os.path.join(self.root, DATA, "Data")
        downloaded = sorted(g for g in os.listdir(data)
                            if os.path.exists(os.path.join(data, g, "data.db")))
        self.assertEqual(downloaded, ["Indexy_GPW", "NC"])

    def test_window_titles_are_exact(self):
        self.server = DataServer(groups=1)
        window = self.start_wizard()
        self.assertEqual(self.x.title(window), "Setup")
        # Ctrl+Alt+T, then "Pokaz log" shows the update notice first.
        self.x.keys("ctrl+alt+t")
        self.x.click(window, 125, 284)
        notice = self.x.find_window("Aktualizacja")
        self.assertEqual(self.x.title(notice), "Aktualizacja")
        self.x.keys("Return")
        self.x.window_gone("Aktualizacja")

    # Helpers of the cases below.

    def other_window(self, title, besides, timeout=30):
        """A visible window titled TITLE other than BESIDES (a box over the wizard)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            others = [w for w in self.x.windows(title) if w != besides]
            if others:
                time.sleep(0.5)
                return others[-1]
            time.sleep(0.2)
        self.fail(f"no box titled {title!r} came")

    def box_text(self, box):
        """The text of a message box, selected with the mouse as a person
        copying it would (the box's text starts right of its icon)."""
        self.x.activate(box)
        _, _, width, height = self.x.geometry(box)
        # A first click gives the text the focus, a drag then selects it.
        self.x.click(box, 70, 16)
        time.sleep(0.3)
        self.x.drag(box, 70, 16, width - 8, height - 50)
        return self.x.clipboard("PRIMARY")

    def advanced_to_directory_page(self, window):
        self.x.click(window, 290, 224)  # "Instalacja zaawansowana"
        self.x.click(window, *SLOT)  # "instaluj >>>"
        agreement = self.x.find_window("Umowa Licencyjna.")
        time.sleep(0.5)
        self.x.click(agreement, 340, 537)  # "Akceptuję"
        self.x.click(agreement, 739, 555)  # "Dalej >>>"
        self.x.window_gone("Umowa Licencyjna.")
        time.sleep(0.5)

    def alive_after(self, seconds):
        """True when the wizard still runs SECONDS later."""
        try:
            self.setup.wait(seconds)
        except subprocess.TimeoutExpired:
            return True
        return False

    def read_log(self):
        with open(os.path.join(self.root, DATA, "install.log"), encoding="cp1250") as log:
            return log.read()

    # What a second walk through the windows found.

    def test_read_only_installation_folder_is_told_truly(self):
        # The installation folder exists and nothing can be written in it.
        folder = os.path.join(self.root, "drive_c/Program Files/Norvik/Kestrova")
        os.makedirs(folder)
        subprocess.run(["chattr", "+i", folder], check=True)
        self.server = DataServer("get_zip_dane_pro.php=trickle:500*4", groups=2)
        window = self.start_wizard(delay_ms=1000)
        self.x.keys("Tab", "Tab", "Return")
        self.accept_agreement_by_keyboard()
        # The box names the folder and why, not a program left running.
        box = self.other_window("Setup", window)
        text = self.box_text(box)
        self.assertIn("C:\\Program Files\\Norvik\\Kestrova\\", text)
        self.assertIn("Operation not permitted", text)
        self.assertNotIn("Zamknij program", text)
        self.x.keys("Return")
        # The window manager's close is refused while the download runs.
        deadline = time.monotonic() + 30
        while region_mean(self.shot("download", window), *LIST_HEADER) < 0.6:
            self.assertLess(time.monotonic(), deadline, "the download page was not seen")
            time.sleep(0.3)
        self.x.activate(window)
        self.x.keys("alt+F4")
        self.assertTrue(self.alive_after(1.5), "Alt+F4 ended the download")
        finish = self.wait_for_finish_page(window)
        # Not "pomyślnie": the first line in the warning colour, and no
        # program to start.
        red, ratio = text_colour(finish, *FINISH_FIRST_LINE)
        self.assertGreater(red, 0.05, "the first line is not in view")
        self.assertTrue(0.7 < ratio < 0.95, f"the first line is not a warning: {ratio}")
        self.assertLess(brightest_red(finish, *FINISH_RUN_LINE), 0.85,
                        "\"uruchom program\" is offered without a program")
        # The window manager's close does what "zamknij" does.
        self.x.activate(window)
        self.x.keys("alt+F4")
        self.assertEqual(self.setup.wait(30), 0)
        self.assertIn("Nie pobrano plików programu: Kestro.exe, Aktualizator.exe, AktKVSRV.exe.",
                      self.read_log())

    def test_installation_folder_typed_without_its_backslash(self):
        os.makedirs(os.path.join(self.root, "drive_c/Programy Łódź"))
        self.server = DataServer(groups=1)
        window = self.start_wizard(delay_ms=500)
        self.advanced_to_directory_page(window)
        # A folder that cannot be one is refused with a box, on this page.
        self.x.click(window, *DIRECTORY_EDIT)
        self.x.keys("ctrl+a")
        self.x.type("Programy")
        self.x.click(window, *SLOT)
        box = self.other_window("Instalator", window, timeout=5)
        self.assertIn("literą dysku", self.box_text(box))
        self.x.keys("Return")
        self.x.window_gone("Instalator", timeout=5)
        # Typed without its final backslash.
        self.x.click(window, *DIRECTORY_EDIT)
        self.x.keys("ctrl+a")
        self.x.type("C:\\Programy Łódź\\Kestrova Ząb")
        self.x.click(window, *SLOT)  # to the connection page
        self.x.click(window, *SLOT)  # the installation
        time.sleep(3)
        self.x.click(window, *SLOT)  # the download
        self.wait_for_finish_page(window)
        self.x.keys("space", "Tab", "Return")
        self.assertEqual(self.setup.wait(30), 0)
        installed = os.path.join(self.root, "drive_c/Programy Łódź/Kestrova Ząb")
        for name in ("Kestro.exe", "Licencja.txt", "Aktualizator.exe"):
            self.assertTrue(os.path.exists(os.path.join(installed, name)), name)
        self.assertEqual([n for n in os.listdir(os.path.join(self.root, "drive_c/Programy Łódź"))],
                         ["Kestrova Ząb"])
        # The hive is a regedit file: UTF-16 after its byte-order mark.
        with open(os.path.join(self.root, "registry/machine.reg"), encoding="utf-16") as hive:
            self.assertIn('"Katalog"="C:\\\\Programy Łódź\\\\Kestrova Ząb\\\\"', hive.read())

    def test_groups_ticked_one_by_one_by_keyboard(self):
        self.server = DataServer(groups=4)
        window = self.start_wizard()
        self.advanced_to_directory_page(window)
        self.x.click(window, *SLOT)  # to the connection page
        self.x.click(window, *SLOT)  # the installation
        time.sleep(3)
        self.x.activate(window)
        # The focus is on the first row: Space unticks it, Down moves on.
        self.x.keys("space", "Down", "space")
        self.shot("page5-keyboard", window)
        self.x.keys("Tab", "Return")  # "dalej >>>"
        self.wait_for_finish_page(window)
        self.x.keys("space", "Tab", "Return")
        self.assertEqual(self.setup.wait(30), 0)
        data = os.path.join(self.root, DATA, "Data")
        downloaded = sorted(g for g in os.listdir(data)
                            if os.path.exists(os.path.join(data, g, "data.db")))
        self.assertEqual(downloaded, ["Indexy_GPW", "NC"])

    def test_enter_through_the_proxy_fields_reaches_dalej(self):
        self.server = DataServer(groups=1)
        window = self.start_wizard()
        self.advanced_to_directory_page(window)
        self.x.click(window, *SLOT)  # to the connection page
        time.sleep(0.5)
        self.x.activate(window)
        # The focus is on the proxy box: tick it, type, Enter, type, Enter.
        self.x.keys("space", "Tab")
        self.x.type("127.0.0.1")
        self.x.keys("Return")
        self.x.type(self.server.host.rsplit(":", 1)[1])
        self.x.keys("Return")
        # The third Enter goes on to the installation, not out of the wizard.
        self.x.keys("Return")
        self.assertTrue(self.alive_after(2), "Enter closed the wizard")

    def test_diagnostic_buttons_in_the_order_on_the_screen(self):
        self.server = DataServer(groups=1)
        window = self.start_wizard()
        # The focus starts on "Instalacja zaawansowana"; Tab goes to
        # "zamknij", then to "Pokaz log" beside it, not to "instaluj >>>".
        self.x.keys("ctrl+alt+t")
        self.x.keys("Tab", "Tab", "Return")
        notice = self.x.find_window("Aktualizacja", timeout=8)
        self.x.keys("Return")
        self.x.window_gone("Aktualizacja")
        self.assertEqual(self.x.windows("Umowa Licencyjna."), [])
        self.assertIsNotNone(notice)

    def test_window_managers_close_on_the_first_page(self):
        self.server = DataServer(groups=1)
        window = self.start_wizard()
        self.x.activate(window)
        self.x.keys("alt+F4")
        self.assertEqual(self.setup.wait(15), 0)

    def test_folder_pickers_first_wybierz_takes_nothing(self):
        self.server = DataServer(groups=1)
        window = self.start_wizard()
        self.advanced_to_directory_page(window)
        self.x.click(window, *FOLDER_ICON)
        picker = self.x.find_window("Select a directory")
        time.sleep(0.5)
        self.x.keys("Return")
        time.sleep(1)
        self.assertEqual(self.x.windows("Select a directory"), [picker],
                         "\"Wybierz\" took a folder nobody chose")
        self.x.keys("Escape")
        self.x.window_gone("Select a directory")

    def test_zapisz_log_saves_within_the_machine(self):
        self.server = DataServer(groups=1)
        window = self.start_wizard()
        self.x.keys("ctrl+alt+t")
        self.x.click(window, 125, 284)  # "Pokaz log": the update notice first
        self.x.find_window("Aktualizacja")
        time.sleep(0.3)
        self.x.keys("Return")
        self.x.window_gone("Aktualizacja")
        time.sleep(0.5)
        self.x.click(window, 206, 283)  # "Zapisz log"
        self.x.find_window("Zapisz log", timeout=8)
        time.sleep(0.5)
        # The machine's folders, the product's file name: Enter saves there.
        self.x.keys("Return")
        self.x.window_gone("Zapisz log")
        saved = os.path.join(self.root, "drive_c/ProgramData/Kestrova_instalator.log")
        with open(saved, encoding="cp1250") as log:
            self.assertTrue(log.read().startswith("Instalacja Kestrova PRO\n"))


if __name__ == "__main__":
    stop_on_termination()
    # Names after BIN_DIR choose single cases (WizardGuiTest.test_...).
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
