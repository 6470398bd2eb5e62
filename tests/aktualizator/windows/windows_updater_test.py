"""The Windows updater under Wine.

Aktualizator.exe (the 32-bit Windows build) runs in a Wine prefix made for
this run, on a machine that the Linux kvdata prepared against the Linux demo
data server on loopback ("kvdata sync" and "kvdata update", then every
group's complete download dated yesterday, as a machine looks the morning
after the setup); KESTROVA_ROOT maps its drive C: to that machine's folder.

  - " SLEEP_OFF" without a display brings every ticked group's data.db up
    to date and ends 0; the files are those the Linux updater builds from a
    copy of the same machine, byte for byte, and sound ("kvdata check").
  - "SLEEP" on a display (Xvfb + openbox) shows its window of class
    "TAktualizatorKV"; a second copy ends at once with 3; the window found
    by its class and asked to close (WM_CLOSE, as the setup asks) ends the
    program with 0, and no Aktualizator.exe runs afterwards.

    python3 windows_updater_test.py --linux-bin build/bin \\
        --windows-bin build-win/bin --work DIR
"""

import argparse
import datetime
import glob
import os
import shutil
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "app"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from windows_end_to_end_test import (Checks, WineMachine, clean_environment,  # noqa: E402
                                     read_bytes, run_to_file, start_server)
from x_session import XSession  # noqa: E402

DATA = "drive_c/ProgramData/Kestrova"
WINDOW_CLASS = "TAktualizatorKV"
TITLE = "Aktualizator danych Kestrova"
OUTCOME_FULL = "EXCEPT Line 4889: pobrałem Full"
OUTCOME_UNCHANGED = "EXCEPT Line 4889: Dane aktualne, nie pobierałem"


def windows_path(host_path):
    """The host path as Wine's drive Z: names it."""
    return "Z:" + os.path.abspath(host_path).replace("/", "\\")


def updater_logs(root):
    return sorted(glob.glob(os.path.join(root, DATA, "Log", "Aktualizator_*.xml")),
                  key=os.path.getmtime)


def outcome_lines(log):
    text = read_bytes(log).decode("cp1250")
    return [line.split("\t", 1)[-1].strip() for line in text.splitlines()
            if "EXCEPT Line 4889:" in line]


def quote_files(root):
    return {os.path.basename(os.path.dirname(path)): path
            for path in glob.glob(os.path.join(root, DATA, "Data", "*", "data.db"))}


def downloaded_yesterday(root):
    """Dates every group's complete download one day back (settings.db is
    plain on the demo machine)."""
    db = sqlite3.connect(os.path.join(root, DATA, "Settings", "settings.db"))
    try:
        yesterday = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
        db.execute("UPDATE Pobrane SET Data=? WHERE Plik LIKE '%full'", (yesterday,))
        db.commit()
    finally:
        db.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux-bin", required=True)
    parser.add_argument("--windows-bin", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    linux_bin = os.path.abspath(options.linux_bin)
    windows_bin = os.path.abspath(options.windows_bin)
    for program in [os.path.join(linux_bin, name) for name in ("dataserver", "kvdata",
                                                              "Aktualizator.exe")] + \
            [os.path.join(windows_bin, name) for name in ("Aktualizator.exe",
                                                          "machine_probe.exe")]:
        if not os.path.isfile(program):
            print("windows_updater_test: %s is not built" % program)
            return 1
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    updater = os.path.join(windows_bin, "Aktualizator.exe")

    checks = Checks()
    server, host = start_server(linux_bin, work)
    wine = WineMachine(work, windows_bin)
    machine = os.path.join(work, "machine")
    linux_copy = os.path.join(work, "linux-machine")
    linux_env = clean_environment({"KESTROVA_ROOT": machine, "KESTROVA_DATA_SERVER": host,
                                   "KESTROVA_ASSUME": "yes"})
    session = None
    sleeping = None
    completed = False
    try:
        for command in ("sync", "update"):
            status, text = run_to_file([os.path.join(linux_bin, "kvdata"), command], linux_env,
                                       os.path.join(work, "kvdata.out"), 120)
            if status != 0:
                raise RuntimeError("kvdata %s: %s" % (command, text))
        downloaded_yesterday(machine)
        shutil.copytree(machine, linux_copy, symlinks=True)
        before = {group: os.path.getmtime(path) for group, path in quote_files(machine).items()}
        checks.expect(len(before) == 3, "the prepared machine has %d groups, not 3" % len(before))
        time.sleep(0.05)  # a rebuilt file gets a later time
        wine.start()
        updater_env = {"KESTROVA_ROOT": windows_path(machine), "KESTROVA_DATA_SERVER": host}

        # One round, headless: every group fetched whole and rebuilt.
        status, text = wine.wine(updater, " SLEEP_OFF", env=updater_env, timeout=180)
        checks.expect(status == 0, "SLEEP_OFF ended %d: %s" % (status, text))
        checks.expect("Zaktualizowano grupy: 3 z 3." in text, "SLEEP_OFF printed %r" % text)
        logs = updater_logs(machine)
        checks.expect(len(logs) == 1 and outcome_lines(logs[0]) == [OUTCOME_FULL] * 3,
                      "the round's log: %s" % [outcome_lines(log) for log in logs])
        status, text = run_to_file([os.path.join(linux_bin, "Aktualizator.exe"), " SLEEP_OFF"],
                                   {**linux_env, "KESTROVA_ROOT": linux_copy},
                                   os.path.join(work, "linux-updater.out"), 180)
        checks.expect(status == 0, "the Linux updater on the copy ended %d: %s" % (status, text))
        linux_files = quote_files(linux_copy)
        for group, path in sorted(quote_files(machine).items()):
            checks.expect(os.path.getmtime(path) > before.get(group, 0),
                          "%s: data.db was not rebuilt" % group)
            checks.expect(group in linux_files and
                          read_bytes(path) == read_bytes(linux_files[group]),
                          "%s: the Windows data.db differs from the Linux updater's" % group)
            status, text = run_to_file([os.path.join(linux_bin, "kvdata"), "check", path],
                                       linux_env, os.path.join(work, "check.out"), 60)
            checks.expect(status == 0, "%s: kvdata check: %s" % (group, text))

        # "SLEEP" on a display: the prefix's programs start again with it.
        wine.stop(keep=True)
        session = XSession()
        display_env = {**updater_env, "DISPLAY": session.display, "KESTROVA_WINE_DISPLAY": "1",
                       "KESTROVA_RECHECK_MS": "1500"}
        sleeping = subprocess.Popen(
            ["bash", wine_run_script(), "--prefix", wine.prefix, updater, "SLEEP"],
            env=clean_environment({**wine.env, **display_env}), stdin=subprocess.DEVNULL,
            stdout=open(os.path.join(work, "sleep.out"), "wb"), stderr=subprocess.STDOUT,
            start_new_session=True)
        found = ""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and sleeping.poll() is None:
            status, found = wine.wine(windows_bin + "/machine_probe.exe", "window",
                                      WINDOW_CLASS, env=display_env)
            if status == 0:
                break
            time.sleep(0.25)
        checks.expect(found.strip() == TITLE + "\t1",
                      "the window of class %s: %r" % (WINDOW_CLASS, found))
        session.screenshot(os.path.join(work, "aktualizator-windows.png"))

        started = time.monotonic()
        status, text = wine.wine(updater, " SLEEP_OFF", env=display_env, timeout=60)
        checks.expect(status == 3, "a second copy ended %d, not 3: %s" % (status, text))
        checks.expect(time.monotonic() - started < 10, "the second copy took %.1f s" %
                      (time.monotonic() - started))

        # Rounds follow each other; then the close request ends the program.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and len(updater_logs(machine)) < 3:
            time.sleep(0.2)
        later = updater_logs(machine)[1:]
        checks.expect(later and outcome_lines(later[0]) == [OUTCOME_UNCHANGED] * 3,
                      "the rounds of SLEEP: %s" % [outcome_lines(log) for log in later])
        status, text = wine.wine(windows_bin + "/machine_probe.exe", "close", WINDOW_CLASS,
                                 env=display_env)
        checks.expect(status == 0 and text.strip() == "0",
                      "closed by WM_CLOSE: probe %d, the program's exit code %r" % (status, text))
        try:
            code = sleeping.wait(30)
        except subprocess.TimeoutExpired:
            code = None
        checks.expect(code == 0, "SLEEP ended %r after the close request" % code)
        left = {line.strip().lower() for line in wine.probe("processes")[1].splitlines()}
        checks.expect("aktualizator.exe" not in left, "Aktualizator.exe still runs")
        completed = True
    finally:
        if sleeping is not None and sleeping.poll() is None:
            os.killpg(sleeping.pid, 15)
        wine.stop(keep=bool(checks.failures) or not completed)
        if session is not None:
            session.close()
        server.terminate()
        server.wait(10)

    print("checks: %d, failed: %d" % (checks.other, len(checks.failures)))
    if checks.failures:
        print("the work folder is kept: %s" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


def wine_run_script():
    return os.path.join(SOURCE, "scripts", "wine-run.sh")


if __name__ == "__main__":
    sys.exit(main())
