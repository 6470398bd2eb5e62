"""The real Windows setup end to end under Wine.

Instalator.exe (the 32-bit Windows build) runs "/Repair" and then
"UNINSTALL", unattended (KESTROVA_ASSUME answers the boxes), in a Wine
prefix made for this run, against the Linux demo data server on loopback.
The machine is read back only through Windows' own interfaces as Wine
implements them: `wine reg query` for every registry value the setup writes,
the prefix's drive_c for the layout and the payloads, machine_probe.exe for
the shortcuts (IShellLinkW), the service (the service control manager) and
the running programs (a process snapshot). The same setup built for Linux
runs against the same server on an emulated machine: the two machines must
hold the same files, the same registry values (the 32-bit program's
program-files folder is "C:\\Program Files (x86)" on 64-bit Windows) and
byte-identical quote files. The demo server publishes no Windows viewer or
updater, so both runs must end 3 and name exactly Kestro.exe and
Aktualizator.exe as not arrived.

    python3 windows_end_to_end_test.py --linux-bin build/bin \\
        --windows-bin build-win/bin --work DIR
"""

import argparse
import hashlib
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(SOURCE, "scripts", "wine-run.sh")

PROGRAM_FILES = {"windows": "C:\\Program Files (x86)", "linux": "C:\\Program Files"}
DATA = "C:\\ProgramData\\Kestrova\\"
GROUPS = ["Akcje", "Fundusze_Inwestycyjne", "Indexy_GPW"]
NOT_ARRIVED = "Nie pobrano plików programu: Kestro.exe, Aktualizator.exe."
PRODUCT_PROGRAMS = {"instalator.exe", "aktkvsrv.exe", "kestro.exe", "aktualizator.exe"}
SHORTCUT_TARGETS = {"kestrova.lnk": "Kestro.exe", "aktualizator danych.lnk": "Aktualizator.exe",
                    "licencja.lnk": "Licencja.txt"}


class Checks:
    """Counts what was checked and collects what failed."""

    def __init__(self):
        self.registry = 0
        self.files = 0
        self.other = 0
        self.failures = []

    def expect(self, condition, what, kind="other"):
        setattr(self, kind, getattr(self, kind) + 1)
        if not condition:
            self.failures.append(what)
            print("FAILED: " + what, flush=True)
        return condition


def expected_registry(machine):
    """(key, value name, expected text or pattern) of every value the setup
    writes on MACHINE ("windows" or "linux"); None for the key's default."""
    install = PROGRAM_FILES[machine] + "\\Norvik\\Kestrova\\"
    product = "SOFTWARE\\Norvik\\Kestrova"
    uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova"
    values = [
        ("HKLM\\" + product, "Katalog", install),
        ("HKLM\\" + product, "Profile", "1"),
        ("HKLM\\" + product, "Wersja", "82"),
        ("HKLM\\" + product, "PE", "0"),
        ("HKLM\\" + product, "Proxy", "0"),
        ("HKLM\\" + product, "Przypomnij", "2001-01-01"),
        ("HKLM\\" + product, "Relase", "8_2_1"),
        ("HKLM\\" + product, "LastUpdate_Data", re.compile(r"\d{4}-\d\d-\d\d")),
        ("HKLM\\" + product, "LastUpdate_Time", re.compile(r"\d{1,2}:\d\d:\d\d.*")),
        ("HKCU\\" + product, "DirInfo", "Data"),
        ("HKCU\\" + product, "DirData", "Files"),
        ("HKCU\\" + product, "WER_TESTOWE", "0"),
        ("HKCU\\" + product, "DataAktualizacji", "Brak"),
        ("HKCU\\" + product, "Katalog", DATA),
        ("HKCU\\" + product, "JednostkiDo", "2002-01-01"),
        ("HKCU\\" + product, "Wysylka", "0"),
        ("HKCU\\" + product, "Kestro", "40"),
        ("HKCU\\" + product, "HELP", "40"),
        ("HKLM\\" + uninstall, "DisplayName", "Kestrova PRO"),
        ("HKLM\\" + uninstall, "UninstallString", DATA + "Backup\\Kestrova_Install.exe UNINSTALL"),
        ("HKLM\\" + uninstall, "Publisher", "Norvik"),
        ("HKLM\\" + uninstall, "URLInfoAbout", "http://www.kestrova.pl/"),
        ("HKLM\\" + uninstall, "InstallLocation", install),
        ("HKLM\\" + uninstall, "DisplayIcon", install + "Kestro.exe,0"),
        ("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "AktKestro",
         '"' + install + 'Aktualizator.exe" SLEEP'),
        ("HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC", "DisplayName",
         "Aktualizator Kestrova PRO"),
        ("HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC", "ImagePath",
         '"' + install + 'AktKVSRV.exe"'),
        ("HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC", "Start", "0x2"),
        ("HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC", "Type", "0x10"),
    ]
    command = '"' + install + 'Kestro.exe" "%1"'
    for extension, kind, description in ((".kvi", "Kestrova_Portfel", "Kestrova Portfel"),
                                         (".kvs", "Kestrova_Strategia", "Kestrova Strategia")):
        values += [
            ("HKCR\\" + extension, None, kind),
            ("HKCR\\" + kind, None, description),
            ("HKCR\\" + kind + "\\DefaultIcon", None, install + "Kestro.exe,0"),
            ("HKCR\\" + kind + "\\shell\\open\\command", None, command),
            ("HKCR\\" + kind + "\\shell\\play\\command", None, command),
        ]
    return values


# Keys whose every value is the setup's: no value beyond the expected ones.
WHOLE_KEYS = ["HKLM\\SOFTWARE\\Norvik\\Kestrova", "HKCU\\SOFTWARE\\Norvik\\Kestrova",
              "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova"]
# Keys the removal takes away, and the values it deletes.
REMOVED_KEYS = ["HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova",
                "HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC",
                "HKCR\\.kvi", "HKCR\\.kvs", "HKCR\\Kestrova_Portfel", "HKCR\\Kestrova_Strategia"]


def parse_reg_query(text):
    """{value name or None: (type, data)} of a `reg query KEY` answer."""
    values = {}
    for line in text.splitlines():
        match = re.match(r"^    (.*?)    (REG_[A-Z_]+)    ?(.*)$", line.rstrip("\r"))
        if match:
            name = match.group(1)
            values[None if name == "(Default)" else name] = (match.group(2), match.group(3))
    return values


def clean_environment(extra):
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "KESTROVA_ROOT", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def run_to_file(command, env, out_path, timeout):
    """Runs COMMAND with its output in OUT_PATH (never a pipe a program it
    starts could keep open); its exit code and output."""
    with open(out_path, "wb") as out:
        try:
            status = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, timeout=timeout,
                                    start_new_session=True).returncode
        except subprocess.TimeoutExpired:
            status = -1
    with open(out_path, "rb") as result:
        return status, result.read().decode("utf-8", errors="replace")


class WineMachine:
    """A Wine prefix of this run, reached through scripts/wine-run.sh."""

    def __init__(self, work, windows_bin):
        self.prefix = os.path.join(work, "wine-prefix")
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.windows_bin = windows_bin
        self.out = os.path.join(work, "wine.out")
        self.env = clean_environment({"WINEDEBUG": "-all"})

    def wine(self, *args, env=None, timeout=120):
        return run_to_file(["bash", WINE_RUN, "--prefix", self.prefix, *args],
                           clean_environment({**self.env, **(env or {})}), self.out, timeout)

    def start(self):
        status, text = self.wine("--start", timeout=300)
        if status != 0:
            raise RuntimeError("the Wine prefix could not be made: " + text)
        # An address the setup opens goes to a browser that does nothing
        # (Wine would hand it to the desktop's own).
        self.wine("reg", "add", "HKCU\\Software\\Wine\\WineBrowser", "/v", "Browsers",
                  "/d", "true", "/f")

    def stop(self, keep):
        """Ends the prefix's Wine server and every program in it; the prefix
        is removed unless KEEP asks to look at it afterwards."""
        if not keep:
            self.wine("--stop", timeout=120)
            return
        env = clean_environment({**self.env, "WINEPREFIX": self.prefix})
        for option in ("-k", "-w"):
            run_to_file(["wineserver", option], env, self.out, 60)

    def setup(self, argument, host, extra=None):
        return self.wine(os.path.join(self.windows_bin, "Instalator.exe"), argument,
                         env={"KESTROVA_ASSUME": "yes", "KESTROVA_DATA_SERVER": host,
                              "KESTROVA_TEST_FINISH_DELAY_MS": "200", **(extra or {})},
                         timeout=300)

    def query(self, key):
        """The values of KEY as a 32-bit program sees them; None when the
        key is missing."""
        view = [] if key.startswith("HKCR") or key.startswith("HKCU") else ["/reg:32"]
        status, text = self.wine("reg", "query", key, *view)
        return parse_reg_query(text) if status == 0 else None

    def probe(self, *args):
        status, text = self.wine(os.path.join(self.windows_bin, "machine_probe.exe"), *args)
        return status, text

    def service_state(self):
        return int(self.probe("service", "kVUpd_SVC")[1].strip() or "-1")

    def programs(self):
        return {line.strip().lower() for line in self.probe("processes")[1].splitlines()}

    def host_path(self, windows_path):
        return os.path.join(self.drive_c, windows_path[3:].replace("\\", "/"))


class LinuxMachine:
    """The same setup built for Linux on an emulated machine."""

    def __init__(self, work, linux_bin):
        self.root = os.path.join(work, "linux-machine")
        self.drive_c = os.path.join(self.root, "drive_c")
        self.bin = linux_bin
        self.out = os.path.join(work, "linux.out")
        os.makedirs(self.root)

    def env(self, extra=None):
        return clean_environment({"KESTROVA_ROOT": self.root, "BROWSER": "true",
                                  "QT_QPA_PLATFORM": "", **(extra or {})})

    def setup(self, argument, host):
        return run_to_file([os.path.join(self.bin, "Instalator"), argument],
                           self.env({"KESTROVA_ASSUME": "yes", "KESTROVA_DATA_SERVER": host,
                                     "KESTROVA_TEST_FINISH_DELAY_MS": "200"}),
                           self.out, 300)

    def query(self, key):
        status, text = run_to_file([os.path.join(self.bin, "reg"), "query", key], self.env(),
                                   self.out, 60)
        return parse_reg_query(text) if status == 0 else None

    def stop_programs(self):
        """Ends every process whose program lies below the machine's root."""
        root = os.path.realpath(self.root)
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.readlink("/proc/%s/exe" % entry).startswith(root + "/"):
                    os.kill(int(entry), 15)
            except OSError:
                pass


# The platform's named objects on Windows (a folder of the machine's common
# data); the emulated machine keeps them outside its drive (<root>/objects).
NAMED_OBJECTS = "programdata/kestrova pro/objects/"


def product_files(drive_c, skip=()):
    """The files below DRIVE_C (Wine's own windows folder and the platform's
    named objects left out), as lower-case relative paths with the host's
    differences taken out: the 32-bit program-files folder and the time in a
    download log's name."""
    files = {}
    for folder, dirs, names in os.walk(drive_c):
        relative_folder = os.path.relpath(folder, drive_c)
        if relative_folder == ".":
            dirs[:] = [d for d in dirs if d.lower() != "windows"]
        for name in names:
            path = os.path.join(relative_folder, name)
            if path in skip:
                continue
            key = path.lower().replace("program files (x86)/", "program files/")
            if key.startswith(NAMED_OBJECTS):
                continue
            key = re.sub(r"install_[^/]*\.xml$", "install_STAMP.xml", key)
            files[key] = os.path.join(folder, name)
    return files


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def settings_rows(path):
    """The group list and the index rows of a settings.db, to compare."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    db.text_factory = bytes  # the text is Windows-1250
    try:
        groups = db.execute("SELECT * FROM LstGrp ORDER BY 1").fetchall()
        index = db.execute("SELECT COUNT(*) FROM Indeks").fetchone()[0]
        fetched = [row[0] for row in db.execute("SELECT Plik FROM Pobrane ORDER BY Plik")]
    finally:
        db.close()
    return groups, index, fetched


# The pass phrase of the encrypted runs, and the database key the product
# makes of it: the MD5 of its Windows-1250 bytes in upper-case hexadecimal
# digits.
PASS_PHRASE = "Haslo-Testowe-7"
DATABASE_KEY = hashlib.md5(PASS_PHRASE.encode("cp1250")).hexdigest().upper()
PLAIN_HEADER = b"SQLite format 3\0"


def sqlcipher(path, statements, out_path):
    """Runs STATEMENTS in Debian's sqlcipher shell on PATH; its exit code and
    output."""
    with open(out_path + ".sql", "w") as script:
        script.write(statements)
    with open(out_path + ".sql") as script:
        completed = subprocess.run(["sqlcipher", "-batch", "-bail", path], stdin=script,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return completed.returncode, completed.stdout.decode("utf-8", "replace")


def decrypted_copy(path, key, copy, out_path):
    """A plain copy of the encrypted settings.db PATH made by Linux sqlcipher
    with KEY; None with the shell's output when it cannot be read."""
    if os.path.exists(copy):
        os.remove(copy)
    status, text = sqlcipher(path, "PRAGMA key='%s';\nATTACH DATABASE '%s' AS plain KEY '';\n"
                             "SELECT sqlcipher_export('plain');\nDETACH DATABASE plain;\n"
                             % (key, copy), out_path)
    return (copy if status == 0 else None), text


def check_encrypted_settings(checks, wine, host, work, plain_rows):
    """A new installation wishing its settings encrypted ("Encrypt" = "1"):
    the Windows setup's settings.db is encrypted with the key of the
    installation's pass phrase, opens in Linux sqlcipher with that key and
    holds what the plain one held, and no other key opens it. The removal
    afterwards takes it away."""
    settings = wine.host_path(DATA + "Settings\\settings.db")
    out = os.path.join(work, "sqlcipher.out")
    wine.wine("reg", "add", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion", "/v",
              "Encrypt", "/t", "REG_SZ", "/d", "1", "/f")
    secret = {"KESTROVA_DB_PASSPHRASE": PASS_PHRASE}
    status, text = wine.setup("/Repair", host, secret)
    checks.expect(status == 3, "windows, encrypted: /Repair ended %d: %s" % (status, text))
    if not checks.expect(os.path.isfile(settings), "windows, encrypted: no settings.db", "files"):
        return
    checks.expect(read_bytes(settings)[:16] != PLAIN_HEADER,
                  "windows: settings.db is not encrypted when it is wished so", "files")
    copy, text = decrypted_copy(settings, DATABASE_KEY, os.path.join(work, "from-windows.db"), out)
    checks.expect(copy is not None and settings_rows(copy) == plain_rows,
                  "windows: the encrypted settings.db does not open in Linux sqlcipher with the "
                  "installation's key as the plain one was: %s" % text, "files")
    status, text = sqlcipher(settings, "PRAGMA key='%s';\nSELECT count(*) FROM LstGrp;\n"
                             % hashlib.md5(b"inny").hexdigest(), out)
    checks.expect(status != 0, "windows: the encrypted settings.db opens with another key",
                  "files")
    status, text = wine.setup("UNINSTALL", host, secret)
    checks.expect(status == 0, "windows, encrypted: UNINSTALL ended %d: %s" % (status, text))
    checks.expect(not os.path.exists(settings),
                  "windows, encrypted: settings.db stays after the removal", "files")


def start_server(linux_bin, work):
    out = open(os.path.join(work, "dataserver.out"), "w+")
    server = subprocess.Popen([os.path.join(linux_bin, "dataserver"), "--port", "0", "--groups",
                               str(len(GROUPS)), "--instruments", "4", "--days", "30"],
                              stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                              start_new_session=True)
    for _ in range(100):
        out.seek(0)
        match = re.search(r"listening on http://([0-9.]+:[0-9]+)", out.read())
        if match:
            return server, match.group(1)
        time.sleep(0.1)
    server.kill()
    raise RuntimeError("the demo data server did not start")


def check_registry(checks, machine, name, kind="registry"):
    """Every value the setup writes, on MACHINE; the values found."""
    found = {}
    for key, value, expected in expected_registry(name):
        if key not in found:
            found[key] = machine.query(key) or {}
        actual = found[key].get(value, (None, None))[1]
        ok = (actual is not None and expected.fullmatch(actual) is not None
              if isinstance(expected, re.Pattern) else actual == expected)
        checks.expect(ok, "%s: %s\\%s is %r, not %r" % (name, key, value or "(Default)", actual,
                                                       expected), kind)
    for key in WHOLE_KEYS:
        wanted = {value for k, value, _ in expected_registry(name) if k == key}
        checks.expect(set(found[key]) == wanted, "%s: %s holds %s, not only %s"
                      % (name, key, sorted(found[key]), sorted(wanted)), kind)
    return found


def check_run_end(checks, name, status, log_path):
    checks.expect(status == 3, "%s: /Repair ended %d, not 3" % (name, status))
    try:
        log = read_bytes(log_path).decode("cp1250")
    except OSError:
        log = ""
    checks.expect(NOT_ARRIVED in log, "%s: install.log does not end naming exactly Kestro.exe and "
                  "Aktualizator.exe:\n%s" % (name, log[-600:]))
    checks.expect("Nie pobrano danych grup" not in log, "%s: a group did not arrive" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux-bin", required=True)
    parser.add_argument("--windows-bin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--service-program", required=True,
                        help="the AktKVSRV.exe the setup carries (the build's payload copy)")
    options = parser.parse_args()
    linux_bin = os.path.abspath(options.linux_bin)
    windows_bin = os.path.abspath(options.windows_bin)
    for program in [os.path.join(linux_bin, name) for name in ("dataserver", "kvdata", "reg",
                                                              "Instalator")] + \
            [os.path.join(windows_bin, name) for name in ("Instalator.exe", "machine_probe.exe")]:
        if not os.path.isfile(program):
            print("windows_end_to_end_test: %s is not built" % program)
            return 1
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    started = time.monotonic()
    checks = Checks()
    server, host = start_server(linux_bin, work)
    wine = WineMachine(work, windows_bin)
    linux = LinuxMachine(work, linux_bin)
    completed = False
    try:
        wine.start()
        print("Wine prefix made in %.1f s" % (time.monotonic() - started), flush=True)
        before = set(product_files(wine.drive_c))

        # The Windows setup, then the Linux one, against the same server.
        repair_started = time.monotonic()
        status, text = wine.setup("/Repair", host)
        print("Instalator.exe /Repair under Wine: exit %d in %.1f s" %
              (status, time.monotonic() - repair_started), flush=True)
        if text.strip():
            print(text)
        check_run_end(checks, "windows", status, wine.host_path(DATA + "install.log"))
        status, text = linux.setup("/Repair", host)
        check_run_end(checks, "linux", status,
                      os.path.join(linux.drive_c, "ProgramData/Kestrova/install.log"))

        # The registry, through Wine's reg, and the Linux machine's alike.
        check_registry(checks, wine, "windows")
        check_registry(checks, linux, "linux", kind="other")
        for value in ("PA", "PP", "Admin"):
            checks.expect(value not in (wine.query("HKLM\\SOFTWARE\\Norvik\\Kestrova") or {}),
                          "windows: %s written without a proxy or diagnosis" % value, "registry")

        # The layout: the same files on both machines (Wine's own left out).
        windows_files = {k: v for k, v in product_files(wine.drive_c).items() if k not in before}
        linux_files = product_files(linux.drive_c)
        checks.expect(set(windows_files) == set(linux_files),
                      "the machines hold other files: only Windows %s, only Linux %s"
                      % (sorted(set(windows_files) - set(linux_files)),
                         sorted(set(linux_files) - set(windows_files))), "files")
        for key in sorted(windows_files):
            checks.expect(key in linux_files, "windows: %s is not on the Linux machine" % key,
                          "files")
        install = "program files/norvik/kestrova/"
        data = "programdata/kestrova/"
        for name in ("kestro.exe", "aktualizator.exe"):
            checks.expect(install + name not in windows_files, "windows: %s is there" % name,
                          "files")
        service_program = windows_files.get(install + "aktkvsrv.exe")
        checks.expect(service_program is not None and
                      read_bytes(service_program) ==
                      read_bytes(options.service_program),
                      "windows: AktKVSRV.exe is not the Windows service program built", "files")
        for key in (install + "licencja.txt", data + "settings/portfele.db"):
            checks.expect(key in windows_files and key in linux_files and
                          read_bytes(windows_files[key]) == read_bytes(linux_files[key]),
                          "windows: %s differs from the Linux machine's" % key, "files")
        for group in GROUPS:
            key = data + "data/%s/data.db" % group.lower()
            present = key in windows_files and key in linux_files
            checks.expect(present and read_bytes(windows_files[key]) ==
                          read_bytes(linux_files[key]),
                          "%s: the Windows data.db differs from the Linux one" % group, "files")
            if present:
                status, text = run_to_file([os.path.join(linux_bin, "kvdata"), "check",
                                            windows_files[key]], linux.env(),
                                           os.path.join(work, "kvdata.out"), 60)
                checks.expect(status == 0, "%s: kvdata check of the Windows data.db: %s"
                              % (group, text), "files")
        key = data + "settings/settings.db"
        plain_rows = None
        if checks.expect(key in windows_files, "windows: no settings.db", "files"):
            plain_rows = settings_rows(windows_files[key])
            checks.expect(plain_rows == settings_rows(linux_files[key]),
                          "windows: settings.db holds other groups or index rows", "files")

        # The shortcuts, read by the shell.
        links = sorted(k for k in windows_files if k.endswith(".lnk"))
        checks.expect(len(links) == 7, "windows: %d shortcuts, not 7: %s" % (len(links), links))
        status, text = wine.probe("links", *["C:\\" + os.path.relpath(windows_files[k],
                                                                     wine.drive_c)
                                             .replace("/", "\\") for k in links])
        read = [line.split("\t") for line in text.splitlines() if "\t" in line]
        checks.expect(status == 0 and len(read) == len(links),
                      "windows: the shell read %d of %d shortcuts:\n%s" % (len(read), len(links),
                                                                          text))
        windows_install = PROGRAM_FILES["windows"] + "\\Norvik\\Kestrova\\"
        for fields in read:
            name = fields[0].rsplit("\\", 1)[-1].lower()
            target = windows_install + SHORTCUT_TARGETS.get(name, "?")
            checks.expect(len(fields) == 4 and fields[1].lower() == target.lower() and
                          fields[2].rstrip("\\").lower() == windows_install.rstrip("\\").lower()
                          and fields[3] == "",
                          "windows: the shortcut %s reads %s, not %s in %s" %
                          (fields[0], fields[1:], target, windows_install), "files")

        # The service: registered (above) and running.
        state = 0
        for _ in range(60):
            state = wine.service_state()
            if state == 4:
                break
            time.sleep(0.25)
        checks.expect(state == 4, "windows: the updater service's state is %d, not running" % state)
        checks.expect("aktkvsrv.exe" in wine.programs(), "windows: no AktKVSRV.exe runs")

        # The removal, answered "Tak".
        status, text = wine.setup("UNINSTALL", host)
        checks.expect(status == 0, "windows: UNINSTALL ended %d: %s" % (status, text))
        status, text = linux.setup("UNINSTALL", host)
        checks.expect(status == 0, "linux: UNINSTALL ended %d: %s" % (status, text))
        linux.stop_programs()
        checks.expect(wine.service_state() == 0, "windows: the updater service is still there")
        left = wine.programs() & PRODUCT_PROGRAMS
        checks.expect(not left, "windows: still running after the removal: %s" % sorted(left))
        for key in REMOVED_KEYS:
            checks.expect(wine.query(key) is None, "windows: %s stays after the removal" % key,
                          "registry")
        run = wine.query("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run") or {}
        checks.expect("AktKestro" not in run, "windows: the Run value AktKestro stays", "registry")
        for key in ("HKLM\\SOFTWARE\\Norvik\\Kestrova", "HKCU\\SOFTWARE\\Norvik\\Kestrova"):
            checks.expect(bool(wine.query(key)), "windows: the product key %s went" % key,
                          "registry")
        windows_left = set(product_files(wine.drive_c)) - before
        linux_left = set(product_files(linux.drive_c))
        linux_left = {k for k in linux_left if k.startswith(("program files/", "programdata/",
                                                              "users/"))}
        checks.expect(windows_left == linux_left,
                      "after the removal: only Windows %s, only Linux %s"
                      % (sorted(windows_left - linux_left), sorted(linux_left - windows_left)),
                      "files")
        for key in windows_files:
            gone = key.endswith((".lnk", "aktkvsrv.exe", "licencja.txt")) or \
                "/kestrova/" in key and key.split("/kestrova/", 1)[1].split("/")[0] in \
                ("log", "data", "pobrane", "temp", "settings", "backup")
            if gone:
                checks.expect(key not in windows_left, "windows: %s stays after the removal" % key,
                              "files")
        for folder in ("ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrova",
                       "ProgramData/Kestrova/Data", "ProgramData/Kestrova/Settings"):
            checks.expect(not os.path.exists(os.path.join(wine.drive_c, folder)),
                          "windows: the folder %s stays after the removal" % folder, "files")

        # A new installation that wishes its settings encrypted.
        if plain_rows is not None:
            check_encrypted_settings(checks, wine, host, work, plain_rows)
        completed = True
    finally:
        linux.stop_programs()
        wine.stop(keep=bool(checks.failures) or not completed)
        server.terminate()
        server.wait(10)

    elapsed = time.monotonic() - started
    print("registry values checked: %d, files checked: %d, other checks: %d, in %.1f s"
          % (checks.registry, checks.files, checks.other, elapsed))
    if checks.failures:
        print("%d checks FAILED (the machines are kept in %s)" % (len(checks.failures), work))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
