"""Takes the README's pictures of the wizard from the real program.

The real Instalator runs on a virtual display with a window manager against
the demo data server (slowed down where a page would pass too quickly to be
seen) and is worked by clicks and keys as a person would; every picture is
a screenshot of the screen, cut to the window it shows.

    python3 scripts/render_pictures.py BIN_DIR OUT_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
from x_session import XSession, end_programs_below, region_mean, stop_on_termination  # noqa: E402

BIN, OUT = (os.path.abspath(a) for a in sys.argv[1:3])
LIST_HEADER = (95, 72, 200, 14)


class Run:
    """One run of the wizard on a fresh machine against its own server."""

    def __init__(self, x, *faults):
        self.x = x
        self.root = tempfile.mkdtemp(prefix="kv_pictures_")
        args = [os.path.join(BIN, "dataserver"), "--port", "0", "--log", os.devnull]
        for program in ("Kestro.exe", "Aktualizator.exe", "AktKVSRV.exe"):
            args += ["--component", os.path.join(BIN, program)]
        for fault in faults:
            args += ["--fault", fault]
        self.server = subprocess.Popen(args, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                       text=True, start_new_session=True)
        host = self.server.stdout.readline().strip().rsplit("//", 1)[1]
        self.setup = x.start([os.path.join(BIN, "Instalator")],
                             {"KESTROVA_ROOT": self.root, "KESTROVA_DATA_SERVER": host,
                              "KESTROVA_TEST_FINISH_DELAY_MS": "3000", "BROWSER": "true"})
        self.window = x.find_window("Setup")
        time.sleep(1)

    def picture(self, name, window=None):
        window = window or self.window
        self.x.activate(window)
        time.sleep(0.3)
        self.x.screenshot(os.path.join(OUT, name + ".png"), window)
        print("picture", name)

    def install_by_keyboard(self):
        """Page 1 by keys: "instaluj >>>", then the agreement accepted."""
        self.x.keys("Tab", "Tab", "Return")
        self.x.find_window("Umowa Licencyjna.")
        time.sleep(0.5)
        self.x.keys("Tab", "space", "Tab", "Return")
        self.x.window_gone("Umowa Licencyjna.")

    def wait_for_finish(self):
        probe = os.path.join(self.root, "probe.png")
        for _ in range(240):
            self.x.activate(self.window)
            if region_mean(self.x.screenshot(probe, self.window), *LIST_HEADER) < 0.35:
                time.sleep(1)
                return
            time.sleep(0.5)
        raise TimeoutError("the finish page did not come")

    def close(self):
        if self.setup.poll() is None:
            self.setup.kill()
        self.setup.wait()
        end_programs_below(self.root)
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def advanced_path(x):
    # The group list comes three seconds late, so page 4 can be seen.
    run = Run(x, "LstInwUTF.php=delay:3000")
    try:
        run.picture("prosta-1-start")
        x.click(run.window, 290, 224)  # "Instalacja zaawansowana"
        x.click(run.window, 563, 283)  # "instaluj >>>"
        agreement = x.find_window("Umowa Licencyjna.")
        time.sleep(0.8)
        run.picture("umowa", agreement)
        x.keys(*["Page_Down"] * 3)
        run.picture("umowa-przewinieta", agreement)
        x.click(agreement, 340, 537)  # "Akceptuję"
        x.click(agreement, 739, 555)  # "Dalej >>>"
        x.window_gone("Umowa Licencyjna.")
        run.picture("zaawansowana-2-skroty-i-katalog")
        x.click(run.window, 478, 195)  # the folder icon
        picker = x.find_window("Select a directory")
        time.sleep(0.5)
        run.picture("wybor-katalogu", picker)
        x.keys("Escape")
        x.window_gone("Select a directory")
        x.click(run.window, 563, 283)  # "dalej >>>"
        run.picture("zaawansowana-3-polaczenie")
        x.click(run.window, 563, 283)  # "dalej >>>": the installation
        time.sleep(1.5)
        run.picture("zaawansowana-4-instalacja")
        time.sleep(4)
        run.picture("zaawansowana-5-dane")
        # By keyboard: the focus on the second row, unticked with Space.
        x.keys("Down", "space")
        run.picture("zaawansowana-5-dane-klawiatura")
    finally:
        run.close()


def simple_path(x):
    # Each archive comes in ten pieces half a second apart.
    run = Run(x, "get_zip_dane_pro.php=trickle:500*6")
    try:
        run.install_by_keyboard()
        time.sleep(6)
        run.picture("prosta-6-pobieranie")
        run.wait_for_finish()
        run.picture("prosta-7-koniec")
        # Diagnostic mode: "Pokaz log" shows the update notice, then the log.
        x.keys("ctrl+alt+t")
        x.click(run.window, 125, 284)
        notice = x.find_window("Aktualizacja")
        time.sleep(0.5)
        run.picture("aktualizacja", notice)
        x.keys("Return")
        x.window_gone("Aktualizacja")
        time.sleep(0.5)
        run.picture("log-instalacji")
    finally:
        run.close()


def failed_group_list(x):
    run = Run(x, "LstInwUTF.php=status:500*40")
    try:
        run.install_by_keyboard()
        box = x.find_window("Instalator", timeout=60)
        time.sleep(0.5)
        run.picture("blad-polaczenia", box)
        x.keys("Return")
        run.wait_for_finish()
        run.picture("niepowodzenie-7-koniec")
    finally:
        run.close()


def partial_failure(x):
    # No group archive arrives: the finish page says what is missing.
    run = Run(x, "get_zip_dane_pro.php=status:500*80")
    try:
        run.install_by_keyboard()
        run.wait_for_finish()
        run.picture("czesciowo-7-koniec")
    finally:
        run.close()


def main():
    stop_on_termination()
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    x = XSession()
    try:
        advanced_path(x)
        simple_path(x)
        failed_group_list(x)
        partial_failure(x)
    finally:
        x.close()


if __name__ == "__main__":
    main()
