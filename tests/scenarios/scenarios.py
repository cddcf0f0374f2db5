#!/usr/bin/env python3
"""Whole-program scenarios: Korvel.exe as an admin uses it, observed from outside.

Each scenario gets a fresh Wine prefix (a copy of a template made once per build tree), a
package tree under C:\\korvel, an Xvfb display and a short countdown, runs Korvel.exe and
looks only at what a user can see afterwards: the log file, installed files, the registry,
message boxes and the exit code.

    scenarios.py --build build/win64 [--only NAME ...] [--list] [--programs DIR] [--jobs N]

The same scenarios run the 64-bit and the 32-bit build; the 32-bit one runs as a WOW64 process in
the 64-bit prefix, as on 64-bit Windows, and has scenarios of its own (named wow64_...), which
--list names only for a 32-bit build (--arch x86, or a build whose Korvel.exe is 32-bit).
"""
import argparse
import contextlib
import datetime
import fcntl
import hashlib
import json
import os
import random
import re
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import traceback

# The programs under test; --programs puts a release's in place of the build's.
PROGRAMS_DIR = None

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "..", "cmake", "wine-run.sh")


class ScenarioFailure(AssertionError):
    pass


class EmulatorCrash(ScenarioFailure):
    """qemu itself reported that the emulated 32-bit process died of a signal it could not hand to
    the program (a fault of the emulation, not of Korvel); the scenario runs again."""


# What qemu prints when the emulated process dies of a signal the guest never saw.
EMULATOR_CRASH = b"qemu: uncaught target signal"
# How often a scenario runs in all when the emulation crashes under it.
EMULATOR_ATTEMPTS = 6


def expect(condition, message):
    if not condition:
        raise ScenarioFailure(message)


@contextlib.contextmanager
def xvfb():
    """A private Xvfb server; the server picks a free display itself (-displayfd), so scenarios
    run in parallel never share one."""
    if os.environ.get("KORVEL_DISPLAY"):
        yield os.environ["KORVEL_DISPLAY"]
        return
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write,))
    os.close(write)
    try:
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        yield f":{number}"
    finally:
        proc.terminate()
        proc.wait()


class Machine:
    """One Wine prefix with Korvel staged at C:\\korvel."""

    def __init__(self, build, workdir, display, locale="de_DE.UTF-8", version="win7"):
        self.build = build
        self.prefix = os.path.join(workdir, "prefix")
        self.display = display
        self.locale = locale
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", DISPLAY=display,
                        LC_ALL=locale, LANG=locale, WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run([WINE_RUN, "--init"], env=dict(self.env, KORVEL_WINE_TEMPLATE=self.template(build)),
                       check=True, timeout=300)
        # Korvel reads and writes the registry view of its own build, as on Windows.
        self.registry_view = "/reg:32" if is_32bit(build) else "/reg:64"
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.korvel_dir = os.path.join(self.drive_c, "korvel")
        self.keeper = None  # the program that keeps the session open (one_session)
        if version != "win7":
            self.set_version(version)

    @staticmethod
    def template(build):
        """The scenarios' prefix, made once per build tree: a copy of the build's Wine template
        (cmake/wine-run.sh), set to report Windows 7."""
        template = os.path.join(build, "scenario-prefix")
        with open(os.path.join(build, "scenario-prefix.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(template, "system.reg")):
                making = template + ".making"
                shutil.rmtree(making, ignore_errors=True)
                env = dict(os.environ, WINEPREFIX=making, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
                env.setdefault("KORVEL_WINE_TEMPLATE", os.path.join(build, "wineprefix-template"))
                subprocess.run([WINE_RUN, "--init"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=600, check=True)
                subprocess.run([WINE, "reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/d", "win7", "/f"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
                subprocess.run([WINESERVER, "-w"], env=env, timeout=120)
                # Marked as a finished template, so that wine-run.sh copies it as it is.
                open(os.path.join(making, ".korvel-template"), "w").close()
                os.rename(making, template)
        return template

    def wine(self, *args, timeout=120, check=False):
        result = subprocess.run([WINE, *args], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise ScenarioFailure(f"wine {args} failed: {result.returncode} {result.stderr[-400:]!r}")
        return result

    def settle(self):
        """Waits until every program of the prefix has ended and Wine's server with them; inside
        one_session(), which keeps a program running on purpose, it waits for nothing."""
        if self.keeper is None:
            subprocess.run([WINESERVER, "-w"], env=self.env, timeout=180)

    @contextlib.contextmanager
    def one_session(self):
        """Keeps the prefix's Wine session open: a program that sleeps (the example setup) runs
        until the end of the block. Wine starts each session as Windows starts the machine: its
        wineboot carries out and deletes PendingFileRenameOperations (Session Manager). What the
        block writes to the registry is there for every program it starts, as it was written."""
        marker = self.file("C:\\session.txt")
        keeper = subprocess.Popen([WINE, os.path.join(self.build, "examples", "example_setup.exe"), "/sleep", "900000",
                                   "/record", r"C:\session.txt"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # The session's first program runs once wineboot is done.
            deadline = time.time() + 120
            while not os.path.exists(marker) and keeper.poll() is None and time.time() < deadline:
                time.sleep(0.2)
            expect(os.path.exists(marker), "the program that keeps the Wine session open did not start")
            self.keeper = keeper
            yield
        finally:
            self.keeper = None
            keeper.kill()
            keeper.wait()
            self.settle()

    def set_version(self, version):
        self.wine("reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/d", version, "/f", check=True)
        self.settle()

    def reg_change(self, *args):
        """Runs Wine's reg.exe to change the registry. Under load it has now and then ended with 1
        without a word (seen on a key that the same scenario had added and deleted before): such
        a change is tried again, up to three times, before it fails the scenario."""
        for attempt in range(3):
            result = self.wine(*args)
            if result.returncode == 0:
                return
            time.sleep(1)
        raise ScenarioFailure(f"wine {args} failed three times: {result.returncode} {result.stdout[-200:]!r} "
                              f"{result.stderr[-400:]!r}")

    def reg_add(self, key, value=None, data=None, kind="REG_DWORD", view=None):
        """Adds a key, or a value to it, in Korvel's registry view, or in view ("/reg:64" the native
        one, "/reg:32" the 32-bit one)."""
        args = ["reg", "add", key, "/f", view or self.registry_view]
        if value is not None:
            args[3:3] = ["/v", value, "/t", kind, "/d", str(data)]
        self.reg_change(*args)

    def reg_delete(self, key, value=None, view=None):
        """Deletes a key with all below it, or one of its values."""
        args = ["reg", "delete", key, "/f", view or self.registry_view] + (["/v", value] if value else [])
        self.reg_change(*args)

    def reg_query(self, key, value=None, view=None):
        args = ["reg", "query", key, view or self.registry_view] + (["/v", value] if value else [])
        result = self.wine(*args)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def program(self, name):
        """The Korvel.exe or KorvelPlan.exe under test: the build's, or the release's."""
        if PROGRAMS_DIR:
            return os.path.join(PROGRAMS_DIR, name)
        return os.path.join(self.build, {"Korvel.exe": "installer", "KorvelPlan.exe": "planner"}[name], name)

    def stage(self, packages, settings=None, translations=None):
        """packages: {folder: (package_xml_text, {file: bytes or 'setup'})}."""
        os.makedirs(self.korvel_dir, exist_ok=True)
        shutil.copy(self.program("Korvel.exe"), os.path.join(self.korvel_dir, "Korvel.exe"))
        setup = os.path.join(self.build, "examples", "example_setup.exe")
        for folder, (xml, files) in packages.items():
            target = os.path.join(self.korvel_dir, folder)
            os.makedirs(target, exist_ok=True)
            write_text(os.path.join(target, "package.xml"), xml)
            for name, content in (files or {}).items():
                if content == "setup":
                    shutil.copy(setup, os.path.join(target, name))
                else:
                    with open(os.path.join(target, name), "wb") as f:
                        f.write(content)
        if settings is not None:
            write_text(os.path.join(self.korvel_dir, "Korvel.XML"), settings)
        for name, xml in (translations or {}).items():
            os.makedirs(os.path.join(self.korvel_dir, "translation"), exist_ok=True)
            write_text(os.path.join(self.korvel_dir, "translation", name), xml)

    def stage_examples(self, settings):
        tree = os.path.join(self.build, "example-tree")
        shutil.copytree(tree, self.korvel_dir, dirs_exist_ok=True)
        shutil.copy(self.program("Korvel.exe"), os.path.join(self.korvel_dir, "Korvel.exe"))
        write_text(os.path.join(self.korvel_dir, "Korvel.XML"), settings)

    def start_korvel(self, *args, stderr=subprocess.DEVNULL, reporter=False):
        korvel = [r"C:\korvel\Korvel.exe", *args]
        if reporter:  # the whole exit code goes to a file: a Linux status holds its low 8 bits only
            korvel = [os.path.join(self.build, "tests", "scenarios", "exit_code_reporter.exe"), r"C:\exitcode.txt",
                      *korvel]
        return subprocess.Popen([WINE, *korvel], env=self.env, stdout=subprocess.DEVNULL, stderr=stderr)

    def run_korvel(self, *args, timeout=120, stderr=None, whole_code=False, settle=True):
        """Runs Korvel to its end and returns its exit code (only its low 8 bits, as Linux passes
        it on, unless whole_code); stderr, an open file, receives Wine's messages (default: a file
        of the work folder). Raises EmulatorCrash when qemu reports that Korvel's process died.
        settle: also awaits every other process of the prefix (not while one is held open on
        purpose, see held_open)."""
        own = stderr is None
        if own:
            stderr = open(os.path.join(os.path.dirname(self.prefix), "korvel-stderr.txt"), "wb")
        code_file = self.file("C:\\exitcode.txt")
        if whole_code and os.path.exists(code_file):
            os.remove(code_file)
        try:
            proc = self.start_korvel(*args, stderr=stderr, reporter=whole_code)
            try:
                code = proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                raise ScenarioFailure(f"Korvel did not end within {timeout} s")
            if settle:
                self.settle()
        finally:
            if own:
                stderr.close()
        with open(stderr.name, "rb") as f:
            if EMULATOR_CRASH in f.read():
                raise EmulatorCrash("the emulation crashed under Korvel (qemu: uncaught target signal)")
        if whole_code:
            expect(code == 0 and os.path.exists(code_file), "Korvel's exit code was not reported")
            with open(code_file, encoding="ascii") as f:
                return int(f.read())
        return code

    @contextlib.contextmanager
    def held_open(self, windows_path):
        """file_holder.exe holds windows_path open, shared with no one, for the block. Korvel's end
        is awaited inside it with run_korvel(settle=False): Wine's server would also wait for the
        holder."""
        ready = self.file("C:\\held.txt")
        with contextlib.suppress(FileNotFoundError):
            os.remove(ready)
        holder = subprocess.Popen([WINE, os.path.join(self.build, "tests", "scenarios", "file_holder.exe"),
                                   windows_path, r"C:\held.txt", "120"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.time() + 60
            while not os.path.exists(ready) and time.time() < deadline:
                time.sleep(0.2)
            expect(os.path.exists(ready), f"the holder did not open {windows_path}")
            yield
        finally:
            holder.kill()
        self.settle()

    def close_boxes(self, caption, count=1, timeout_ms=60000):
        """Starts the box closer; returns (process, output path in Linux terms)."""
        out = os.path.join(self.drive_c, "boxes.txt")
        closer = os.path.join(self.build, "tests", "scenarios", "box_closer.exe")
        proc = subprocess.Popen([WINE, closer, caption, r"C:\boxes.txt", str(timeout_ms), str(count)], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return proc, out

    def log_lines(self, name="ZebLog.txt"):
        path = os.path.join(self.drive_c, name)
        expect(os.path.isfile(path), f"no {name} was written")
        with open(path, "rb") as f:
            text = f.read().decode("cp1252")
        return text.replace("\r\n", "\n").replace("\r", "\n").split("\n")

    def file(self, windows_path):
        return os.path.join(self.drive_c, windows_path.replace("C:\\", "").replace("\\", "/"))


def plant_stand_in(machine, path, record):
    """A copy of the recording example setup at path; started without /record it appends to the
    record file (a Windows path)."""
    shutil.copy(os.path.join(machine.build, "examples", "example_setup.exe"), path)
    machine.env["EXAMPLE_SETUP_RECORD"] = record


def ran(machine, record, program):
    """Whether the record file (a Windows path) shows program (a Linux path) started."""
    path = machine.file(record)
    if not os.path.exists(path):
        return False
    windows = "c:\\" + os.path.relpath(program, machine.drive_c).replace("/", "\\").lower()
    with open(path, encoding="utf-8") as f:
        return any(line.split("|")[0].lower() == windows for line in f.read().splitlines())


def write_text(path, text):
    with open(path, "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text)


def package(pid, priority, name, group, exit_code=0, checked="1", extra="", cmd_extra="", options=""):
    """A package whose command is the recording example setup, ending with exit_code; options are
    more of its parameters (example_setup.cpp)."""
    group_attr = f' group="{group}"' if group is not None else ""
    return (f'<package id="{pid}" priority="{priority}" name="{name}"{group_attr} checked="{checked}">\n'
            f'{extra}'
            f'\t<install>\n'
            f'\t\t<cmd path="setup.exe" param="/exit {exit_code} /record C:\\record.txt{options}"{cmd_extra}/>\n'
            f'\t</install>\n'
            f'</package>\n', {"setup.exe": "setup"})


QUICK = '<settings title="Szenario"><timer value="1"/></settings>\n'
RESULT = re.compile(r"^(?P<name>.*?): *\t(?P<status>.*)$")


def results(lines):
    """Log lines as (header or None, name, status) triples plus the raw structure."""
    parsed = []
    for line in lines:
        match = RESULT.match(line)
        parsed.append(("item", match.group("name"), match.group("status")) if match else ("text", line, None))
    return parsed


# ---------------------------------------------------------------------------------------------
# Scenarios

def scenario_install_order_groups_and_results(build, work, display):
    m = Machine(build, work, display)
    m.stage({
        "a": package("a", "100", "Paket A", "Gruppe A", 0),
        "b": package("b", "50", "Paket B", "Gruppe B", 3010),
        "c": package("c", "9", "Paket C", "Gruppe A", 1603),
        "d": package("d", "50", "Paket D", "Gruppe B", 18),
        "e": package("e", "50", "Paket E", "Gruppe B", 1, checked="0"),
    }, settings=QUICK)
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    lines = [line for line in m.log_lines()]
    while lines and lines[-1] == "":
        lines.pop()
    kinds = results(lines)
    expected = [
        ("text", "Gruppe A", None),
        ("item", "Paket A", "Fertig"),
        ("text", "", None),
        ("text", "Gruppe B", None),
        ("item", "Paket B", "Fertig (Reboot required)"),
        ("item", "Paket D", "Fertig"),
        ("text", "", None),
        ("text", "Gruppe A", None),
        ("item", "Paket C", "Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"),
    ]
    expect(kinds == expected, f"log is\n{lines}\nexpected the shape\n{expected}")
    # Short names are padded with blanks before the tab, so the statuses line up in the pane.
    statuses = [line for line in lines if "\t" in line]
    expect(all(re.fullmatch(r".+: {2,}", line.split("\t")[0]) for line in statuses), f"names are not padded: {statuses}")
    with open(m.file("C:\\record.txt"), encoding="utf-8") as f:
        started = [line.split("|")[1] for line in f.read().splitlines()]
    order = [re.search(r"/exit (\d+)", line).group(1) for line in started]
    expect(order == ["0", "3010", "18", "1603"], f"installers ran in the order {order}")
    expect(all(line.rstrip().endswith(r"/record C:\record.txt") for line in started), f"{started}")


def scenario_msi_installed_and_examples(build, work, display):
    m = Machine(build, work, display)
    m.stage_examples('<settings title="Beispiel"><timer value="1"/></settings>\n')
    # An msiexec.exe planted beside Korvel (a recording stand-in) must not be the one that runs.
    planted = os.path.join(m.korvel_dir, "msiexec.exe")
    plant_stand_in(m, planted, r"C:\planted.txt")
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    expect(not ran(m, r"C:\planted.txt", planted), "Korvel started the msiexec.exe planted in its folder")
    installed = m.file("C:\\Program Files\\Korvel Example Runtime\\runtime.txt")
    expect(os.path.exists(installed), "the example MSI did not install its file")
    lines = m.log_lines()
    text = "\n".join(lines)
    expect(lines[0] == "Laufzeitbibliotheken", f"first line is {lines[0]!r}")
    expect(re.search(r"^Korvel Example Runtime 1\.2\.3: *\tFertig$", text, re.M), text)
    expect(re.search(r"^Beispiel-Hotfix: *\tFertig \(Reboot required\)$", text, re.M), text)
    expect("Nur für Windows XP" not in text, "an XP-only package was installed on Windows 7")


def _translated(build, work, display, locale, fin, header):
    m = Machine(build, work, display, locale=locale)
    m.stage_examples('<settings><timer value="1"/></settings>\n')
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    text = "\n".join(m.log_lines())
    expect(re.search(rf"^Korvel Example Runtime 1\.2\.3: *\t{fin}$", text, re.M), text)
    expect(text.startswith(header), text)


def scenario_translation_german_locale(build, work, display):
    _translated(build, work, display, "de_DE.UTF-8", "Fertig", "Laufzeitbibliotheken")


def scenario_translation_english_locale(build, work, display):
    _translated(build, work, display, "en_US.UTF-8", "Done", "Runtime libraries")


def _os_checks(build, work, display, version, expected):
    m = Machine(build, work, display, version=version)
    extra = {
        "xp": '\t<check type="os" condition="<" value="6.0"/>\n',
        "seven": '\t<check type="os" condition=">=" value="6.1"/>\n\t<check type="os" condition="<" value="10.0"/>\n',
        "ten": '\t<check type="os" condition=">=" value="10.0"/>\n',
        "any": '\t<check type="os" condition="==" value="*"/>\n',
    }
    m.stage({name: package(name, "50", f"Nur {name}", "System", 0, extra=check) for name, check in extra.items()},
            settings=QUICK)
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    names = sorted(r[1] for r in results(m.log_lines()) if r[0] == "item")
    expect(names == sorted(f"Nur {n}" for n in expected), f"{version}: installed {names}")


def scenario_os_checks_winxp64(build, work, display):
    _os_checks(build, work, display, "winxp64", ["xp", "any"])


def scenario_os_checks_win7(build, work, display):
    _os_checks(build, work, display, "win7", ["seven", "any"])


def scenario_os_checks_win10(build, work, display):
    _os_checks(build, work, display, "win10", ["ten", "any"])


def scenario_registry_prepared_at_start(build, work, display):
    m = Machine(build, work, display)
    dw = r"HKLM\Software\Microsoft\PCHealth\ErrorReporting\DW"
    m.reg_add(dw + r"\Installed")
    m.reg_add(dw, "DWNoFileCollection", 1)
    m.reg_add(r"HKLM\SYSTEM\Setup", "SystemSetupInProgress", 1)
    m.settle()
    m.stage({"a": package("a", "50", "Paket A", "G", 0)}, settings=QUICK)
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    code, _ = m.reg_query(dw)
    expect(code != 0, "the DW key is still there")
    code, out = m.reg_query(r"HKLM\SYSTEM\Setup", "SystemSetupInProgress")
    expect(code == 0 and re.search(r"SystemSetupInProgress\s+REG_DWORD\s+0x0\b", out), out)


def scenario_silent_with_nothing_to_do(build, work, display):
    m = Machine(build, work, display)
    m.stage({})
    closer, boxes = m.close_boxes("Fehler", timeout_ms=8000)
    started = time.time()
    expect(m.run_korvel("/silent", timeout=60) == 0, "exit code is not 0")
    closer.wait(timeout=60)
    expect(not os.path.exists(boxes), "a message box appeared in silent mode")
    expect(not os.path.exists(m.file("C:\\ZebLog.txt")), "a log was written with nothing to do")
    expect(time.time() - started < 60, "took too long")


def scenario_nothing_to_do_tells_the_user(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 0,
                          extra='\t<check type="file" condition="exist" path="C:\\nirgends.txt"/>\n')})
    closer, boxes = m.close_boxes("Fehler", timeout_ms=60000)
    expect(m.run_korvel(timeout=90) == 0, "exit code is not 0")
    closer.wait(timeout=60)
    expect(os.path.exists(boxes), "no message box with caption Fehler appeared")
    with open(boxes, encoding="utf-8") as f:
        seen = f.read().splitlines()
    expect(seen == ["Fehler|Alle Elemente sind schon aktuell!"], f"boxes: {seen}")
    expect(not os.path.exists(m.file("C:\\ZebLog.txt")), "a log was written with nothing to do")


def _settings_place(build, work, display, program_dir_settings):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Immer", "G", 0),
             "b": package("b", "50", "Vorgewählt", "G", 0, checked="0")},
            settings=program_dir_settings)
    write_text(m.file("C:\\Korvel.XML"),
               '<settings><set component="b" checked="1"/><timer value="1"/></settings>\n')
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    return sorted(r[1] for r in results(m.log_lines()) if r[0] == "item")


def scenario_settings_from_system_drive(build, work, display):
    names = _settings_place(build, work, display, None)
    expect(names == ["Immer", "Vorgewählt"], f"installed {names}: C:\\Korvel.XML was not used")


def scenario_program_directory_settings_preferred(build, work, display):
    names = _settings_place(build, work, display, QUICK)
    expect(names == ["Immer"], f"installed {names}: the program directory's settings were not preferred")


def scenario_countdown_then_run_then_restart(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 0)},
            settings='<settings title="Neustart" RebootWhenFinish="1"><timer value="2"/></settings>\n')
    # A recording stand-in for the system's shutdown.exe observes the restart without restarting
    # anything; a second one, planted in Korvel's folder, must never run.
    plant_stand_in(m, m.file("C:\\windows\\system32\\shutdown.exe"), r"C:\shutdown.txt")
    m.env["WINEDLLOVERRIDES"] += ";shutdown.exe=n"  # the stand-in, not Wine's own
    plant_stand_in(m, os.path.join(m.korvel_dir, "shutdown.exe"), r"C:\shutdown.txt")
    watcher = subprocess.Popen([WINE, os.path.join(build, "tests", "scenarios", "caption_watcher.exe"), "Neustart",
                                "Pause", r"C:\captions.txt", "60000"], env=m.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    watcher.wait(timeout=90)
    with open(m.file("C:\\captions.txt"), encoding="utf-8") as f:
        counts = [line for line in f.read().splitlines() if "(" in line]
    expect(counts == ["Pause (2)", "Pause (1)", "Pause (0)"], f"the pause button showed {counts}")
    expect([r[1] for r in results(m.log_lines()) if r[0] == "item"] == ["Paket A"], "the run did not happen")
    with open(m.file("C:\\shutdown.txt"), encoding="utf-8") as f:
        started = f.read().splitlines()
    expect(len(started) == 1, f"shutdown.exe was started {len(started)} times: {started}")
    fields = started[0].split("|")
    expect(fields[0].lower() == r"c:\windows\system32\shutdown.exe", f"the restart ran {fields[0]}")
    expect(fields[1].split(None, 1)[1].strip() == "-r -f -t 0", f"restart command line: {fields[1]!r}")
    expect(fields[3] == "show 0", f"the restart was not started hidden: {fields[3]}")
    expect(fields[4] == "log present", "the restart was started before the log was written")


def scenario_a_folder_named_like_the_log_sends_the_log_to_the_next_name(build, work, display):
    """Any user may create folders in C:\\; one named ZebLog.txt neither stops the run nor the
    restart: the log goes to ZebLog(0).txt."""
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 0)},
            settings='<settings title="Ordner" RebootWhenFinish="1"><timer value="1"/></settings>\n')
    os.makedirs(m.file("C:\\ZebLog.txt"))
    plant_stand_in(m, m.file("C:\\windows\\system32\\shutdown.exe"), r"C:\shutdown.txt")
    m.env["WINEDLLOVERRIDES"] += ";shutdown.exe=n"
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    items = [r[1:] for r in results(m.log_lines("ZebLog(0).txt")) if r[0] == "item"]
    expect(items == [("Paket A", "Fertig")], f"ZebLog(0).txt holds {items}")
    expect(os.path.exists(m.file("C:\\shutdown.txt")), "the restart was not started")


# DLLs that are not known DLLs, so that Windows looks for them in a program's folder first; among
# them every one the window DLLs, the trust and crypto services and the shell load lazily.
PLANTED_LIBRARIES = [
    "version", "uxtheme", "dwmapi", "msimg32", "riched20", "msftedit", "usp10", "cryptbase", "cryptsp",
    "rsaenh", "userenv", "wintrust", "crypt32", "winmm", "propsys", "secur32", "profapi", "dbghelp", "bcrypt",
    "sspicli", "wldp", "ntmarta", "apphelp", "msctf", "dwrite", "d2d1", "windowscodecs", "oleacc", "textshaping",
    "mpr", "netapi32", "iphlpapi", "dnsapi", "wtsapi32", "winsta", "devobj", "cfgmgr32", "msasn1", "ncrypt",
    "uiautomationcore", "edputil", "powrprof", "umpdc", "kernel.appcore", "shcore", "sxs", "imagehlp",
]


def scenario_planted_libraries_are_never_loaded(build, work, display):
    """A download folder holding DLLs under many system names, with Wine told to prefer them to its
    own (as Windows prefers a program's folder for DLLs that are not known DLLs): through a whole
    run (window, countdown, run, log, restart) Korvel loads none of them."""
    m = Machine(build, work, display)
    probe = r"%windir%\system32\kernel32.dll"
    m.stage({"a": package("a", "50", "Paket A", "G", 0,
                          extra=f'\t<check type="file" condition=">" value="0.0.0.1" path="{probe}"/>\n')},
            settings='<settings title="Gepflanzt" RebootWhenFinish="1"><timer value="1"/></settings>\n')
    plant_stand_in(m, m.file("C:\\windows\\system32\\shutdown.exe"), r"C:\shutdown.txt")
    planted = os.path.join(build, "tests", "scenarios", "planted_library.dll")
    for name in PLANTED_LIBRARIES:
        shutil.copy(planted, os.path.join(m.korvel_dir, name + ".dll"))
    shutil.copy(os.path.join(build, "tests", "scenarios", "naive_loader.exe"), m.korvel_dir)
    m.env["WINEDLLOVERRIDES"] += ";shutdown.exe=n;" + ",".join(PLANTED_LIBRARIES) + "=n,b"

    def markers():
        return sorted(f for f in os.listdir(m.korvel_dir) if f.startswith("planted-"))

    # Control: a program that loads them by name with the ordinary search order gets the planted ones.
    m.wine(r"C:\korvel\naive_loader.exe", *[name + ".dll" for name in PLANTED_LIBRARIES], timeout=300)
    m.settle()
    loaded = markers()
    expect(len(loaded) == len(PLANTED_LIBRARIES),
           f"control failed: a plain LoadLibrary loaded only {loaded} of the planted DLLs")
    for marker in loaded:
        os.remove(os.path.join(m.korvel_dir, marker))

    m.env["WINEDEBUG"] = "+loaddll"
    trace_path = os.path.join(work, "trace.txt")
    with open(trace_path, "wb") as trace:
        expect(m.run_korvel(stderr=trace) == 0, "Korvel's exit code is not 0")
    expect([r[1:] for r in results(m.log_lines()) if r[0] == "item"] == [("Paket A", "Fertig")],
           "the package was not installed")
    expect(os.path.exists(m.file("C:\\shutdown.txt")), "the restart was not started")
    with open(trace_path, encoding="utf-8", errors="replace") as f:
        loads = [line for line in f.read().splitlines() if "Loaded" in line and ".exe\"" not in line.lower()]
    from_folder = [line for line in loads if "\\\\korvel\\\\" in line.lower()]
    expect(not markers() and not from_folder,
           f"Korvel loaded planted DLLs: {markers()}\n" + "\n".join(from_folder[:20]))


def scenario_hostile_package_files_next_to_good_ones(build, work, display):
    """Package files anyone with write access to the tree may have written, each next to good
    packages: Korvel ends in time, installs and logs the good ones, and gives up only on the files
    it cannot sensibly read. A file whose text would grow past its limit on the way through the
    loader (100,000 nested elements, variables that double) counts as unreadable; a NUL in a name
    shows as U+FFFD in the window and so as "?" in the log, which is written in the ANSI code page."""
    m = Machine(build, work, display)
    x86 = is_32bit(build)
    record = r"/exit 0 /record C:\record.txt"

    def pkg(pid, name, inside="", attributes="", prereq=""):
        prereq_attr = f' prereq="{prereq}"' if prereq else ""
        return (f'<package id="{pid}" priority="50" name="{name}" group="Szenario"{prereq_attr}{attributes}>'
                f'{inside}<install><cmd path="setup.exe" param="{record}"/></install></package>\n')

    packages = {
        "gut1": (pkg("gut1", "Gut Eins"), {"setup.exe": "setup"}),
        "gut2": (pkg("gut2", "Gut Zwei"), {"setup.exe": "setup"}),
        "selbst": (pkg("selbst", "Selbst", prereq="selbst"), {"setup.exe": "setup"}),
        "kreis_a": (pkg("kreis_a", "Kreis A", prereq="kreis_b"), {"setup.exe": "setup"}),
        "kreis_b": (pkg("kreis_b", "Kreis B", prereq="kreis_a"), {"setup.exe": "setup"}),
        "pruefungen": (pkg("pruefungen", "Viele Prüfungen",
                           '<check type="os" condition=">=" value="5.0"/>' * 50000), {"setup.exe": "setup"}),
        "attribute": (pkg("attribute", "Viele Attribute",
                          attributes="".join(f' a{i}="{i}"' for i in range(50000))), {"setup.exe": "setup"}),
        "verdoppelt": (pkg("verdoppelt", "Verdoppelt",
                           "".join(f'<variable name="v{i}" value="%v{i + 1}%%v{i + 1}%"/>' for i in range(25)) +
                           '<variable name="v25" value="ab"/>', attributes=' desc="%v0%"'), {"setup.exe": "setup"}),
        "nul": (pkg("nul", "N\x00UL"), {"setup.exe": "setup"}),
        # Written out whole, this file's text would be about 10^10 code units.
        "tief": (pkg("tief", "Tief", "<x>" * 100000 + "</x>" * 100000), {"setup.exe": "setup"}),
    }
    m.stage(packages, settings=QUICK)

    root = m.korvel_dir
    os.makedirs(os.path.join(root, "zufall"))
    with open(os.path.join(root, "zufall", "package.xml"), "wb") as f:
        f.write(random.Random(20261212).randbytes(65536))
    # UTF-16 with a byte too many: the half code unit after the last tag does no harm.
    os.makedirs(os.path.join(root, "utf16"))
    with open(os.path.join(root, "utf16", "package.xml"), "wb") as f:
        f.write(b"\xff\xfe" + pkg("utf16", "UTF-16 ungerade").encode("utf-16-le") + b"\x41")
    shutil.copy(os.path.join(build, "examples", "example_setup.exe"), os.path.join(root, "utf16", "setup.exe"))
    os.makedirs(os.path.join(root, "ordner", "package.xml"))
    os.makedirs(os.path.join(root, "schleife"))
    os.symlink("..", os.path.join(root, "schleife", "zurueck"))
    deep = os.path.join(root, *(["verzeichnis-mit-langem-namen-" + "x" * 30] * 5))
    os.makedirs(deep)
    write_text(os.path.join(deep, "package.xml"), pkg("lang", "Langer Pfad"))
    shutil.copy(os.path.join(build, "examples", "example_setup.exe"), os.path.join(deep, "setup.exe"))
    windows_deep = "C:\\korvel\\" + os.path.relpath(deep, root).replace("/", "\\") + "\\package.xml"
    expect(len(windows_deep) > 260, f"the long path has only {len(windows_deep)} characters")

    # The 32-bit build runs emulated; its limit stays below CTest's 300 s for a scenario. There the
    # emulation now and then loses one of the many processes this run starts, and the run ends
    # without a log, with these package files or without them; the win32 test command runs a
    # failed test up to three times.
    limit = 240 if x86 else 90
    expect(m.run_korvel("/silent", timeout=limit) == 0, "Korvel's exit code is not 0")
    lines = m.log_lines()
    items = [(r[1], r[2]) for r in results(lines) if r[0] == "item"]
    names = [name for name, _ in items]
    good = ["Gut Eins", "Gut Zwei", "Selbst", "Kreis A", "Kreis B", "Viele Prüfungen", "Viele Attribute",
            "UTF-16 ungerade", "N?UL"]
    for name in good:
        expect(names.count(name) == 1, f"{name!r} is logged {names.count(name)} times: {lines}")
    expect(all(status == "Fertig" for name, status in items if name in good), f"a good package failed: {items}")
    for name in ("Tief", "Verdoppelt"):
        expect(name not in names, f"{name!r} was installed although its text passes the limit")
    unexpected = [name for name in names if name not in good and name != "Langer Pfad"]
    expect(not unexpected, f"unexpected log lines {unexpected}")
    # Wine finds the file beyond 260 characters but cannot start its installer; Windows without
    # long paths finds neither. Either way nothing hangs, and a failure is logged as one.
    expect(names.count("Langer Pfad") <= 1, f"the long path is logged more than once: {items}")
    # Each result line: the name, a colon, blanks up to the status column, a tab, the status.
    statuses = [line for line in lines if "\t" in line]
    status = r"Fertig|Fehlgeschlagen\. Fehlercode: \d+ \(0x[0-9A-F]{8}\)"
    expect(all(re.fullmatch(rf".+: {{2,}}\t(?:{status})", line) for line in statuses),
           f"malformed result lines: {statuses}")
    with open(m.file("C:\\record.txt"), encoding="utf-8") as f:
        started = len(f.read().splitlines())
    finished = sum(1 for _, status in items if status == "Fertig")
    expect(started == finished, f"{started} installers ran for {finished} successful log lines")


# ---------------------------------------------------------------------------------------------
# Registry and msi checks on the machine's own registry and installed products

def _checked_packages(m, holding, failing):
    """Stages one package per check, named after its key in holding (checks that hold: their
    package runs) or failing (check, reason: their package is not offered, for that reason); runs
    Korvel with /result and holds it to both, and KorvelPlan --this-machine to the same reasons."""
    record = r"/exit 0 /record C:\record.txt"
    packages = {}
    for name, check in list(holding.items()) + [(name, check) for name, (check, _) in failing.items()]:
        packages[name] = (f'<package id="{name}" priority="50" name="{name}" group="Checks">\n\t{check}\n'
                          f'\t<install><cmd path="setup.exe" param="{record}"/></install>\n</package>\n',
                          {"setup.exe": "setup"})
    m.stage(packages, settings=QUICK)
    expect(m.run_korvel("/result") == 0, "Korvel's exit code is not 0")
    ran = sorted(r[1] for r in results(m.log_lines()) if r[0] == "item")
    expect(ran == sorted(holding), f"Korvel ran {ran}, expected {sorted(holding)}")
    offered = {entry["file"].split("\\")[-2]: entry["reason"] for entry in _result(m)["notOffered"]}
    expected = {name: "package check: " + reason for name, (_, reason) in failing.items()}
    expect(offered == expected, "notOffered:\n" + "\n".join(f"{k}: {v}" for k, v in sorted(offered.items())) +
           "\nexpected:\n" + "\n".join(f"{k}: {v}" for k, v in sorted(expected.items())))
    planned = {entry["file"].split("\\")[-2]: entry["reason"] for entry in _plan(m)["notOffered"]}
    expect(planned == expected, f"KorvelPlan --this-machine leaves out {planned}")


def scenario_registry_checks_in_both_views(build, work, display):
    """Registry checks on values reg.exe writes in the prefix's two views: the native view is the
    64-bit one for either build, view="32" and view="64" name one each."""
    m = Machine(build, work, display)
    key = r"HKLM\Software\KorvelChecks"
    m.reg_add(key, "Version", "2.5.1", "REG_SZ", view="/reg:64")
    m.reg_add(key, "Edition", "Professional", "REG_SZ", view="/reg:64")
    m.reg_add(key, "Build", 7601, "REG_DWORD", view="/reg:64")
    m.reg_add(key, "Version", "1.0", "REG_SZ", view="/reg:32")
    m.reg_add(r"HKLM\Software\KorvelOnly32", view="/reg:32")
    m.reg_add(r"HKCU\Software\KorvelChecks", "Language", "de", "REG_SZ")
    m.settle()

    def check(condition, path=key, **attributes):
        extra = "".join(f' {name}="{value}"' for name, value in attributes.items())
        return f'<check type="registry" condition="{condition}" path="{path}"{extra}/>'

    holding = {
        "native_version": check(">=", name="Version", value="2.0"),
        "view32_version": check("=", name="Version", value="1.0", view="32"),
        "view64_version": check(">", name="Version", value="2.5", view="64"),
        "view32_at_most": check("<=", name="Version", value="1.0", view="32"),
        "key_spelled_out": check("exist", path=r"HKEY_LOCAL_MACHINE\Software\KorvelChecks"),
        "key_in_view32": check("exist", path=r"hklm\software\korvelonly32", view="32"),
        "key_not_native": check("notexist", path=r"HKLM\Software\KorvelOnly32"),
        "missing_value_below": check("<", name="Gone", value="1.0"),
        "text": check("is", name="Edition", value="professional"),
        "number": check(">=", name="Build", value="7600"),
        "user": check("is", path=r"HKCU\Software\KorvelChecks", name="Language", value="DE"),
        "value_exists": check("exist", name="version"),
    }
    failing = {
        "native_below": (check("<", name="Version", value="2.0"),
                         r"registry HKLM\Software\KorvelChecks\Version 2.5.1 < 2.0 is false"),
        "view32_above": (check(">=", name="Version", value="2.0", view="32"),
                         r"registry HKLM\Software\KorvelChecks\Version (32-bit view) 1.0 >= 2.0 is false"),
        "number_other": (check("=", name="Build", value="7600"),
                         r"registry HKLM\Software\KorvelChecks\Build 7601 = 7600 is false"),
        "key_native": (check("exist", path=r"HKLM\Software\KorvelOnly32"),
                       r"registry key HKLM\Software\KorvelOnly32 does not exist"),
        "key_view64": (check("exist", path=r"HKLM\Software\KorvelOnly32", view="64"),
                       r"registry key HKLM\Software\KorvelOnly32 (64-bit view) does not exist"),
        "other_text": (check("is", name="Edition", value="Home"),
                       r'registry HKLM\Software\KorvelChecks\Edition is "Professional", not "Home"'),
        "missing_value": (check("exist", name="Gone"), r"registry value HKLM\Software\KorvelChecks\Gone does not exist"),
        "bad_view": (check("exist", view="86"), 'registry view "86" is unknown (32 or 64)'),
        "bad_root": (check("notexist", path=r"HKXX\Software\KorvelChecks"),
                     r'registry path "HKXX\Software\KorvelChecks" names no root (HKLM, HKCU, HKCR or HKU)'),
    }
    _checked_packages(m, holding, failing)


def _product(build, name):
    """A test package of the build (msi_fixtures): its path, product code and version."""
    path = os.path.join(build, "sysinfo", "win32", "tests", "msi_fixtures", f"product_{name}.msi")
    properties = subprocess.run(["msiinfo", "export", path, "Property"], stdout=subprocess.PIPE, check=True,
                                timeout=60).stdout.decode("utf-8")
    table = dict(line.split("\t", 1) for line in properties.splitlines() if "\t" in line)
    return path, table["ProductCode"], table["ProductVersion"]


def scenario_msi_checks_on_installed_products(build, work, display):
    """msi checks on two packages that msiexec installs in the prefix, one for the machine and one
    for the user, and on a product code that nothing installed."""
    m = Machine(build, work, display)
    codes = {}
    for name in ("machine", "user"):
        path, code, version = _product(build, name)
        shutil.copy(path, m.file(f"C:\\product_{name}.msi"))
        done = m.wine("msiexec", "/i", f"C:\\product_{name}.msi", "/qn", timeout=180)
        expect(done.returncode == 0, f"msiexec did not install product_{name}.msi: {done.returncode}")
        codes[name] = (code, version)
    m.settle()
    machine, machine_version = codes["machine"]
    user, user_version = codes["user"]
    absent = "{F00DBABE-0000-4000-8000-000000000001}"

    def check(condition, code, value=None):
        value_attribute = f' value="{value}"' if value is not None else ""
        return f'<check type="msi" condition="{condition}" path="{code}"{value_attribute}/>'

    holding = {
        "machine": check("exist", machine),
        "machine_version": check("=", machine.lower(), machine_version),
        "machine_newer": check(">=", machine, "2.5"),
        "user": check("exist", user),
        "user_version": check("<", user, "3.1"),
        "absent": check("notexist", absent),
        "absent_below": check("<", absent, "1.0"),
    }
    failing = {
        "machine_above": (check(">", machine, machine_version), f"msi {machine} {machine_version} > {machine_version} is false"),
        "machine_gone": (check("notexist", machine), f"msi {machine} is installed (version {machine_version})"),
        "user_older": (check("<=", user, "3.0"), f"msi {user} {user_version} <= 3.0 is false"),
        "absent_there": (check("exist", absent), f"msi {absent} is not installed"),
        "bad_code": (check("notexist", "Runtime"), 'msi product code "Runtime" is not a {GUID}'),
    }
    _checked_packages(m, holding, failing)


def scenario_registry_and_msi_checks_show_what_they_compared(build, work, display):
    """debug="1" on a registry and an msi check: each shows a box with what it read and what it
    wants, and the run goes on once they are closed."""
    m = Machine(build, work, display)
    m.reg_add(r"HKLM\Software\KorvelChecks", "Version", "2.5.1", "REG_SZ", view="/reg:64")
    m.settle()
    absent = "{F00DBABE-0000-4000-8000-000000000001}"
    checks = ('\t<check type="registry" condition=">=" value="2.0" path="HKLM\\Software\\KorvelChecks" '
              'name="Version" debug="1"/>\n'
              f'\t<check type="msi" condition="notexist" path="{absent}" debug="1"/>\n')
    m.stage({"a": package("a", "50", "Paket A", "G", 0, extra=checks)}, settings=QUICK)
    closer, boxes = m.close_boxes("Korvel", count=2, timeout_ms=90000)
    expect(m.run_korvel(timeout=150) == 0, "Korvel's exit code is not 0")
    closer.wait(timeout=60)
    expect(os.path.exists(boxes), "no box with caption Korvel appeared")
    with open(boxes, encoding="utf-8") as f:
        shown = f.read().replace("\r\n", "\n")
    for text in ("Korvel|registry HKLM\\Software\\KorvelChecks\\Version\nist: 2.5.1\nsoll: >= 2.0",
                 f"Korvel|msi {absent}\nist: (nicht installiert)\nsoll: notexist"):
        expect(text in shown, f"no box showed {text!r}; the boxes:\n{shown}")
    expect([r[1:] for r in results(m.log_lines()) if r[0] == "item"] == [("Paket A", "Fertig")],
           "the package did not run after the boxes")


# ---------------------------------------------------------------------------------------------
# Scenarios of the 32-bit build on 64-bit Windows

def scenario_wow64_native_system_files_and_no_late_library_loads(build, work, display):
    """With redirection off, %windir%\\system32 and %programfiles% name the native folders in
    checks and commands, and the registry checks' native view is the 64-bit one; and once
    redirection is off, Korvel loads no DLL any more, also not for the msi checks, nor for the
    check of an installer's signature and digest before it starts."""
    m = Machine(build, work, display)
    native_key = r"HKLM\Software\KorvelNative"
    m.reg_add(native_key, "Version", "9.0", "REG_SZ", view="/reg:64")
    m.reg_add(native_key, "Version", "6.0", "REG_SZ", view="/reg:32")
    package_path, product, product_version = _product(build, "machine")
    shutil.copy(package_path, m.file("C:\\product_machine.msi"))
    expect(m.wine("msiexec", "/i", r"C:\product_machine.msi", "/qn", timeout=180).returncode == 0,
           "msiexec did not install product_machine.msi")
    m.settle()
    native, redirected = m.file("C:\\windows\\system32"), m.file("C:\\windows\\syswow64")
    fixtures = os.path.join(build, "sysinfo", "win32", "tests", "version_fixtures")
    shutil.copy(os.path.join(fixtures, "product_above.dll"), os.path.join(native, "korvel_probe.dll"))  # 9.0.0.1
    shutil.copy(os.path.join(fixtures, "product_below.dll"), os.path.join(redirected, "korvel_probe.dll"))  # 6.0.1
    with open(os.path.join(native, "korvel_probe.dll"), "rb") as f:
        native_md5 = hashlib.md5(f.read()).hexdigest().upper()
    setup = os.path.join(build, "examples", "example_setup.exe")
    shutil.copy(setup, os.path.join(native, "korvel_setup.exe"))
    os.makedirs(m.file("C:\\Program Files\\KorvelTool"))
    shutil.copy(setup, m.file("C:\\Program Files\\KorvelTool\\setup.exe"))

    probe = r"%windir%\system32\korvel_probe.dll"
    record = r"/exit 0 /record C:\record.txt"
    signing = CodeSigning(os.path.join(work, "signing"), "Korvel WOW64")
    signing.sign(setup, os.path.join(work, "signed.exe"))
    with open(os.path.join(work, "signed.exe"), "rb") as f:
        signed = f.read()

    def pkg(pid, name, checks, path="setup.exe"):
        return (f'<package id="{pid}" priority="50" name="{name}" group="WOW64">\n{checks}'
                f'\t<install><cmd path="{path}" param="{record}"/></install>\n</package>\n', {"setup.exe": "setup"})

    m.stage({
        "native": pkg("native", "Nativ", f'\t<check type="file" condition="exist" path="{probe}"/>\n'
                      f'\t<check type="file" condition=">=" value="9.0.0.1" path="{probe}"/>\n'
                      f'\t<check type="file" condition="md5" value="{native_md5}" path="{probe}"/>\n'
                      f'\t<check type="registry" condition=">=" value="9.0" path="{native_key}" name="Version"/>\n'
                      f'\t<check type="msi" condition="=" value="{product_version}" path="{product}"/>\n'
                      f'\t<check type="msi" condition="notexist" path="{{F00DBABE-0000-4000-8000-000000000001}}"/>\n'),
        "redirected": pkg("redirected", "Umgeleitet", f'\t<check type="file" condition="<" value="7.0" path="{probe}"/>\n'),
        "registry32": pkg("registry32", "Registry32", f'\t<check type="registry" condition="<" value="7.0" '
                          f'path="{native_key}" name="Version"/>\n'),
        "system": pkg("system", "System32", "", path=r"%windir%\system32\korvel_setup.exe"),
        "programs": pkg("programs", "Programme", "", path=r"%programfiles%\KorvelTool\setup.exe"),
        "signed": (f'<package id="signed" priority="60" name="Signiert" group="WOW64">\n\t<install>'
                   f'<cmd path="setup.exe" param="{record}" signer="Korvel WOW64" '
                   f'sha256="{hashlib.sha256(signed).hexdigest()}"/></install>\n</package>\n', {"setup.exe": signed}),
    }, settings=QUICK)
    # Wine reports each library load (loaddll) and what Korvel tells a debugger (seh warnings).
    m.env["WINEDEBUG"] = "+pid,+loaddll,warn+seh"
    trace_path = os.path.join(work, "trace.txt")
    with open(trace_path, "wb") as trace:
        expect(m.run_korvel(stderr=trace) == 0, "Korvel's exit code is not 0")

    items = {r[1]: r[2] for r in results(m.log_lines()) if r[0] == "item"}
    expected = {"Nativ": "Fertig", "System32": "Fertig", "Programme": "Fertig", "Signiert": "Fertig"}
    expect(items == expected, f"log items {items}, expected {expected}: a check or a command saw the 32-bit "
                              f"folders, or the signed installer was refused")
    with open(m.file("C:\\record.txt"), encoding="utf-8") as f:
        started = [line.split("|")[0].lower() for line in f.read().splitlines()]
    expect(any(p.endswith(r"\korvel_setup.exe") for p in started), f"the system32 command did not run: {started}")
    expect(any(p.endswith(r"\korveltool\setup.exe") for p in started),
           f"the program-files command did not run: {started}")

    with open(trace_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    marker = next((i for i, line in enumerate(lines) if "Korvel: file-system redirection off" in line), None)
    expect(marker is not None, "Korvel never reported switching redirection off")
    pid = lines[marker].split(":", 1)[0]
    late = [line for line in lines[marker:] if line.startswith(pid + ":") and
            ("trace:loaddll" in line and "Loaded" in line or "Korvel: late load" in line)]
    expect(not late, "libraries loaded after redirection went off:\n" + "\n".join(late[:20]))


def _plan(m, profile_xml=None):
    """KorvelPlan's JSON plan of C:\\korvel for the machine profile_xml describes, or without one
    for the prefix itself (--this-machine), run in m's prefix."""
    if profile_xml is None:
        machine = ["--this-machine"]
    else:
        write_text(m.file("C:\\plan-profile.xml"), profile_xml)
        machine = ["--profile", r"C:\plan-profile.xml", "--app-path", r"C:\korvel"]
    result = m.wine(m.program("KorvelPlan.exe"), "--json", *machine, r"C:\korvel", timeout=300)
    expect(result.returncode in (0, 1), f"KorvelPlan ended with {result.returncode}: {result.stderr[-600:]!r}")
    plans = json.loads(result.stdout.decode("utf-8"))["plans"]
    expect(len(plans) == 1, f"{len(plans)} plans")
    return plans[0]


def _logged_items(lines):
    """(header or None, name) of each row the log shows, in order."""
    items, header = [], None
    for kind, text, _ in results(lines):
        if kind == "item":
            items.append((header, text))
        else:
            header = text or None
    return items


def _compare_plan_with_run(m, plan, record=True):
    """Runs Korvel and holds it to the plan: the rows it logs and the command lines it starts."""
    expect(m.run_korvel() == 0, "Korvel's exit code is not 0")
    predicted = [(row["group"], row["name"]) for row in plan["detailRows"] if row["checked"]]
    logged = _logged_items(m.log_lines())
    expect(logged == predicted, f"Korvel ran\n{logged}\nKorvelPlan predicted\n{predicted}")
    if record:
        with open(m.file("C:\\record.txt"), encoding="utf-8") as f:
            started = [line.split("|")[1] for line in f.read().splitlines()]
        lines = [line for line in plan["run"] if not line.startswith("msiexec.exe ")]
        expect(started == lines, f"Korvel started\n{started}\nKorvelPlan predicted\n{lines}")


def _wine_profile(build, files=""):
    """The profile of a scenario prefix: Wine's Windows 7 (SP1), German, 64-bit."""
    wow64 = "1" if is_32bit(build) else "0"
    return (f'<profile name="Wine" release="win7-sp1" arch="x64" wow64="{wow64}" language="1031">\n'
            f'{files}</profile>\n')


def scenario_plan_matches_korvel_on_examples(build, work, display):
    m = Machine(build, work, display)
    m.stage_examples('<settings title="Beispiel"><set component="viewer" checked="1"/><timer value="1"/></settings>\n')
    plan = _plan(m, _wine_profile(build))
    expect(plan["window"] and len(plan["run"]) == 5, f"the plan runs {plan['run']}")
    _compare_plan_with_run(m, plan, record=False)


def scenario_hash_names_the_example_installers(build, work, display):
    """KorvelPlan.exe hash on the example tree as Korvel's folder: one line per command whose
    installer is there, in the order Korvel finds the packages, each with the SHA-256 that
    Python's hashlib computes of that very file."""
    m = Machine(build, work, display)
    m.stage_examples(QUICK)
    result = m.wine(m.program("KorvelPlan.exe"), "hash", r"C:\korvel", timeout=300)
    expect(result.returncode == 0, f"KorvelPlan hash ended with {result.returncode}: {result.stderr[-600:]!r}")
    line = re.compile(r'^C:\\korvel\\packages\\(\w+)\\package\.xml, command (\d+) \((C:\\korvel\\.+)\): '
                      r'sha256="([0-9a-f]{64})"$')
    named = []
    for text in result.stdout.decode("utf-8").splitlines():
        match = line.match(text)
        expect(match is not None, f"hash printed {text!r}")
        with open(m.file(match[3]), "rb") as f:
            expect(hashlib.sha256(f.read()).hexdigest() == match[4], f"the digest of {match[3]}: {text}")
        named.append((match[1], int(match[2])))
    expect(named == [("hotfix", 1), ("legacy", 1), ("runtime", 1), ("tools", 1), ("tools", 2), ("viewer", 1)],
           f"hash named {named}")


def scenario_plan_matches_korvel_on_checks(build, work, display):
    """Checks of every kind, architectures, preselections, a name given twice and priorities that
    sort as text: KorvelPlan predicts the rows Korvel runs and the command lines it starts."""
    m = Machine(build, work, display)
    fixtures = os.path.join(build, "sysinfo", "win32", "tests", "version_fixtures")
    probe = m.file("C:\\windows\\system32\\korvel_probe.dll")
    shutil.copy(os.path.join(fixtures, "product_above.dll"), probe)  # 9.0.0.1
    with open(probe, "rb") as f:
        probe_md5 = hashlib.md5(f.read()).hexdigest()
    dll = r"%windir%\system32\korvel_probe.dll"
    check = lambda condition, value, path=dll: (f'<check type="file" condition="{condition}" value="{value}" '
                                                f'path="{path}"/>')
    m.stage({
        "a": package("a", "100", "Paket A", "Gruppe A", extra='\t<check type="os" condition=">=" value="6.1"/>\n'),
        "b": package("b", "50", "Paket B", "Gruppe A", extra='\t<check type="os" condition="<" value="6.0"/>\n'),
        "c": package("c", "9", "Paket C", "Gruppe B", cmd_extra=' arch="x86"'),
        "d": package("d", "50", "Paket D", "Gruppe B", extra="\t" + check(">=", "9.0") + "\n"),
        "e": package("e", "50", "Paket E", "Gruppe B", extra="\t" + check("md5", probe_md5) + "\n", checked="0"),
        "f": package("f", "50", "Paket A", "Gruppe C"),
        "g": package("g", "50", "Paket G", None, extra="\t" + check("<", "9.0") + "\n"),
        "h": package("h", "50", "Paket H", None, cmd_extra=' arch="x64"'),
        "i": package("i", "10", "Paket I", "Gruppe A"),
    }, settings='<settings title="Szenario"><set component="e" checked="1"/><timer value="1"/></settings>\n')
    plan = _plan(m, _wine_profile(build, f'\t<file path="{dll}" version="9.0.0.1" md5="{probe_md5}"/>\n'))
    left_out = sorted(entry["file"].split("\\")[-2] for entry in plan["notOffered"])
    expect(left_out == ["b", "c", "g"], f"the plan leaves out {plan['notOffered']}")
    # "10;" sorts before "100;" on Windows: the run's order shows whether the plan sorts alike.
    expect([row["id"] for row in plan["detailRows"]][:2] == ["i", "a"], f"the plan's order {plan['detailRows']}")
    # Asked of the prefix itself, KorvelPlan plans the same, and leaves the registry as it is.
    dw = r"HKLM\Software\Microsoft\PCHealth\ErrorReporting\DW"
    m.reg_add(dw, "DWNoFileCollection", 1)
    m.settle()
    here = _plan(m)
    m.settle()
    code, _ = m.reg_query(dw)
    expect(code == 0, "KorvelPlan --this-machine deleted the error-reporting key")
    for key in ("detailRows", "run", "notOffered"):
        # Wine's %windir% is "C:\windows", the profile's "C:\Windows".
        same = json.dumps(here[key]).lower() == json.dumps(plan[key]).lower()
        expect(same, f"--this-machine plans {key}\n{here[key]}\nthe profile\n{plan[key]}")
    expect(here["machine"]["referenceVersion"] == "6.1.7601.17514", f"this machine is {here['machine']}")
    _compare_plan_with_run(m, plan)


# ---------------------------------------------------------------------------------------------
# Results for deployment systems: the exit code of /exitcode and the result file of /result

ISO_UTC = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")


def _restage(m, packages, settings=QUICK):
    """A fresh tree in the same prefix, with no log, result or record of an earlier run."""
    shutil.rmtree(m.korvel_dir, ignore_errors=True)
    for name in ("ZebLog.txt", "ZebLog.json", "record.txt"):
        with contextlib.suppress(FileNotFoundError):
            os.remove(m.file("C:\\" + name))
    m.stage(packages, settings=settings)


def _result(m, windows_path="C:\\ZebLog.json"):
    """The result file, parsed; it must be UTF-8 without a byte-order mark, and complete."""
    path = m.file(windows_path)
    expect(os.path.isfile(path), f"no result file {windows_path}")
    expect(not os.path.exists(path + ".tmp"), f"{windows_path}.tmp was left behind")
    with open(path, "rb") as f:
        data = f.read()
    expect(not data.startswith(b"\xef\xbb\xbf"), "the result file starts with a byte-order mark")
    try:
        return json.loads(data.decode("utf-8"))
    except ValueError as error:
        raise ScenarioFailure(f"{windows_path} is no JSON: {error}: {data[:300]!r}")


def _computer_name(m):
    return m.wine("cmd", "/c", "echo %COMPUTERNAME%").stdout.decode("utf-8", "replace").strip()


def _korvel_version():
    with open(os.path.join(HERE, "..", "..", "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(Korvel VERSION (\S+)", f.read()).group(1)


def scenario_exit_codes_of_a_run(build, work, display):
    """With /exitcode Korvel ends with the code of the run's outcome; without it, always with 0."""
    m = Machine(build, work, display)
    not_a_program = ('<package id="x" priority="50" name="Kaputt" group="G">\n\t<install>\n'
                     '\t\t<cmd path="setup.exe"/>\n\t</install>\n</package>\n', {"setup.exe": b"MZ, but no program"})
    cases = [
        ("every command succeeds", {"a": package("a", "50", "A", "G", 0), "b": package("b", "50", "B", "G", 18)}, 0),
        ("a command asks for a restart", {"a": package("a", "50", "A", "G", 0),
                                          "b": package("b", "50", "B", "G", 3010)}, 3010),
        ("a command fails", {"a": package("a", "50", "A", "G", 3010), "b": package("b", "50", "B", "G", 1603)}, 1603),
        ("a command cannot start", {"a": package("a", "50", "A", "G", 0), "x": not_a_program}, 1603),
    ]
    for what, packages, code in cases:
        _restage(m, packages)
        got = m.run_korvel("/exitcode", "/result", whole_code=True)
        expect(got == code, f"{what}: exit code {got}, expected {code}")
        result = _result(m)
        expect(result["exitCode"] == code and result["outcome"] == "run", f"{what}: the result file says {result}")
        expect(len(result["ran"]) == len(packages), f"{what}: ran {result['ran']}")
    # The same failing run without the new switches: exit code 0, no result file, the same log.
    _restage(m, cases[2][1])
    expect(m.run_korvel() == 0, "without /exitcode a failed run does not end with 0")
    expect(not os.path.exists(m.file("C:\\ZebLog.json")), "a result file was written without /result")
    items = [r[1:] for r in results(m.log_lines()) if r[0] == "item"]
    expect(items == [("A", "Fertig (Reboot required)"), ("B", "Fehlgeschlagen. Fehlercode: 1603 (0x00000643)")],
           f"the log holds {items}")


def scenario_exit_code_when_korvel_restarts(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "A", "G", 3010)},
            settings='<settings title="Neustart" RebootWhenFinish="1"><timer value="1"/></settings>\n')
    plant_stand_in(m, m.file("C:\\windows\\system32\\shutdown.exe"), r"C:\shutdown.txt")
    m.env["WINEDLLOVERRIDES"] += ";shutdown.exe=n"
    code = m.run_korvel("/exitcode", "/result", whole_code=True)
    expect(code == 1641, f"exit code {code}, expected 1641")
    expect(os.path.exists(m.file("C:\\shutdown.txt")), "the restart was not started")
    result = _result(m)
    expect(result["exitCode"] == 1641 and result["restart"] is True, f"the result file says {result}")


def scenario_exit_code_when_the_window_is_closed_before_the_run(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "Gruppe", 0), "b": package("b", "60", "Paket B", None, 0),
             "c": package("c", "70", "Paket C", "Gruppe", 0, checked="0")},
            settings='<settings title="Schliessen"><timer enabled="0"/></settings>\n')
    closer = subprocess.Popen([WINE, os.path.join(build, "tests", "scenarios", "window_closer.exe"), "Schliessen",
                               "60000", "1000"], env=m.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    code = m.run_korvel("/exitcode", "/result", whole_code=True)
    expect(closer.wait(timeout=90) == 0, "the window did not appear")
    expect(code == 1602, f"exit code {code}, expected 1602")
    expect(not os.path.exists(m.file("C:\\record.txt")), "an installer ran")
    expect(not os.path.exists(m.file("C:\\ZebLog.txt")), "a log was written without a run")
    result = _result(m)
    expect(result["outcome"] == "closed-before-run" and result["exitCode"] == 1602 and result["ran"] == [],
           f"the result file says {result}")
    not_run = [(r["id"], r["group"], r["name"], r["reason"]) for r in result["notRun"]]
    reason = "the window was closed before the run"
    expect(not_run == [("a", "Gruppe", "Paket A", reason), ("b", None, "Paket B", reason),
                       ("c", "Gruppe", "Paket C", "not checked")], f"notRun: {not_run}")


def scenario_exit_code_with_nothing_to_install(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 0,
                          extra='\t<check type="file" condition="exist" path="C:\\nirgends.txt"/>\n')})
    code = m.run_korvel("/silent", "/exitcode", "/result", whole_code=True)
    expect(code == 0, f"exit code {code}, expected 0")
    result = _result(m)
    expect(result["outcome"] == "nothing-to-install" and result["exitCode"] == 0, f"the result file says {result}")
    offered = result["notOffered"]
    expect(len(offered) == 1 and offered[0]["file"].lower() == r"c:\korvel\a\package.xml"
           and offered[0]["command"] == 0 and offered[0]["reason"].startswith("package check:")
           and "nirgends.txt" in offered[0]["reason"], f"notOffered: {offered}")


def scenario_result_file_field_by_field(build, work, display):
    m = Machine(build, work, display)
    gone = ('<package id="gone" priority="50" name="Ohne Datei" group="G">\n\t<install>\n'
            '\t\t<cmd path="missing.exe"/>\n\t</install>\n</package>\n', {})
    m.stage({
        "a": package("a", "10", "Paket A", "Gruppe A", 0),
        "b": package("b", "20", "Paket B", "Gruppe B", 3010),
        "c": package("c", "30", "Paket C", None, 1603),
        "d": package("d", "40", "Paket D", "Gruppe B", 0, checked="0"),
        "gone": gone,
    }, settings=QUICK)
    before = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(time.time() - 5))
    code = m.run_korvel("/result")
    after = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(time.time() + 5))
    expect(code == 0, f"without /exitcode the exit code is {code}")
    r = _result(m)
    expect(r["schema"] == "korvel-result/1", f"schema {r['schema']}")
    expect(r["korvelVersion"] == _korvel_version(), f"korvelVersion {r['korvelVersion']}")
    expect(r["computer"] == _computer_name(m), f"computer {r['computer']}")
    expect(r["windows"] == {"version": "6.1.7601.17514", "architecture": "x64", "language": 1031},
           f"windows {r['windows']}")
    for field in ("started", "ended"):
        expect(ISO_UTC.match(r[field]) and before <= r[field] <= after, f"{field} {r[field]}")
    expect(r["started"] <= r["ended"], "ended before it started")
    expect((r["outcome"], r["exitCode"], r["restart"]) == ("run", 1603, False), f"outcome {r}")
    ran = [(x["id"], x["group"], x["name"], x["commandLine"], x["exitCode"], x["result"]) for x in r["ran"]]
    command = r"C:\korvel\{}\setup.exe /exit {} /record C:\record.txt"
    expect(ran == [
        ("a", "Gruppe A", "Paket A", command.format("a", 0), 0, "Fertig"),
        ("b", "Gruppe B", "Paket B", command.format("b", 3010), 3010, "Fertig (Reboot required)"),
        ("c", None, "Paket C", command.format("c", 1603), 1603, "Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"),
    ], f"ran {ran}")
    for x in r["ran"]:
        expect(ISO_UTC.match(x["started"]) and r["started"] <= x["started"] <= r["ended"], f"started {x}")
        expect(isinstance(x["durationMs"], int) and 0 <= x["durationMs"] < 60000, f"durationMs {x}")
    not_run = [(x["id"], x["group"], x["name"], x["reason"]) for x in r["notRun"]]
    expect(not_run == [("d", "Gruppe B", "Paket D", "not checked")], f"notRun {not_run}")
    offered = [(x["file"].lower(), x["command"], x["name"]) for x in r["notOffered"]]
    expect(offered == [(r"c:\korvel\gone\package.xml", 1, "Ohne Datei")], f"notOffered {offered}")
    expect("does not exist" in r["notOffered"][0]["reason"], f"reason {r['notOffered'][0]}")
    # The text log is the one Korvel writes without /result.
    items = [x[1:] for x in results(m.log_lines()) if x[0] == "item"]
    expect([i[0] for i in items] == ["Paket A", "Paket B", "Paket C"], f"the log holds {items}")


def scenario_result_file_held_open_goes_to_the_next_name(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 0)}, settings=QUICK)
    with m.held_open(r"C:\ZebLog.json"):
        code = m.run_korvel("/exitcode", "/result", whole_code=True, settle=False)
    expect(code == 0, f"exit code {code}, expected 0")
    expect(os.path.getsize(m.file("C:\\ZebLog.json")) == 0, "the file held open was written to")
    r = _result(m, "C:\\ZebLog(0).json")
    expect([x["id"] for x in r["ran"]] == ["a"], f"ZebLog(0).json: {r}")


def scenario_result_file_in_an_unwritable_place_is_reported_in_the_log(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 3010)}, settings=QUICK)
    code = m.run_korvel("/exitcode", r"/result:Q:\Ergebnisse\korvel.json", whole_code=True)
    expect(code == 3010, f"exit code {code}: the failed result file must not change it")
    lines = [line for line in m.log_lines() if line]
    expect([x[1:] for x in results(lines) if x[0] == "item"] == [("Paket A", "Fertig (Reboot required)")],
           f"the run did not go on: {lines}")
    expect(lines[-1].startswith(r"Ergebnisdatei nicht geschrieben: Datei Q:\Ergebnisse\korvel.json"),
           f"the log ends with {lines[-1]!r}")


def scenario_result_path_with_environment_variables(build, work, display):
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 0)}, settings=QUICK)
    expect(m.run_korvel(r"/result:%SystemDrive%\Ergebnisse\%computername%.json") == 0, "exit code is not 0")
    name = _computer_name(m)
    r = _result(m, f"C:\\Ergebnisse\\{name}.json")
    expect(r["computer"] == name and [x["id"] for x in r["ran"]] == ["a"], f"the result file says {r}")


def scenario_deploy_startup_script_runs_korvel_from_a_share(build, work, display):
    """The Group Policy start-up script of examples/deploy, with a local folder as the share."""
    m = Machine(build, work, display)
    m.stage({"a": package("a", "50", "Paket A", "G", 3010)}, settings=QUICK)
    script = os.path.join(m.drive_c, "deploy", "korvel-startup.cmd")
    os.makedirs(os.path.dirname(script))
    shutil.copy(os.path.join(HERE, "..", "..", "examples", "deploy", "korvel-startup.cmd"), script)
    os.makedirs(m.file("C:\\results"))
    done = m.wine("cmd", "/c", r"C:\deploy\korvel-startup.cmd", "C:\\korvel\\", r"C:\results", timeout=180)
    m.settle()
    # Linux passes on the low 8 bits of the script's exit code; its note holds the whole one.
    expect(done.returncode == 3010 % 256, f"the script ended with {done.returncode}: {done.stdout[-300:]!r}")
    r = _result(m, f"C:\\results\\{_computer_name(m)}.json")
    expect(r["exitCode"] == 3010 and [x["id"] for x in r["ran"]] == ["a"], f"the result file says {r}")
    with open(m.file("C:\\windows\\temp\\korvel-startup.log"), encoding="cp1252") as f:
        notes = f.read().splitlines()
    expect(len(notes) == 1 and notes[0].endswith("exit code 3010"), f"the script's notes: {notes}")


# ---------------------------------------------------------------------------------------------
# The fleet report: KorvelPlan report on the result files of several runs

SUCCESS_CODES = (0, 18, 3010)


def _report(m, *args):
    """KorvelPlan.exe report with args in m's prefix: (exit code, its output as text)."""
    result = m.wine(m.program("KorvelPlan.exe"), "report", *args, timeout=300)
    m.settle()
    expect(result.returncode in (0, 1), f"KorvelPlan report ended with {result.returncode}: "
                                        f"{result.stderr[-600:]!r}")
    return result.returncode, result.stdout.decode("utf-8")


def _rows_of_runs(runs):
    """What the result files say of each row, by (id, group, name): the computers that ran it with
    success, those where it failed by (exit code, result text), those that listed it without
    running it and those that did not get it, by reason; and the computers whose run does not name
    it although one that ended later ran it with success."""
    rows = {}

    def row(key):
        return rows.setdefault(key, {"succeeded": [], "failed": {}, "notRun": {}, "notOffered": {}, "missing": []})

    for r in runs:
        for x in r["ran"]:
            cell = row((x["id"], x["group"], x["name"]))
            if x["exitCode"] in SUCCESS_CODES:
                cell["succeeded"].append(r["computer"])
            else:
                cell["failed"].setdefault((x["exitCode"], x["result"]), []).append(r["computer"])
        for x in r["notRun"]:
            row((x["id"], x["group"], x["name"]))["notRun"].setdefault(x["reason"], []).append(r["computer"])
    # A command left out counts for the rows of its package's id with its name; a whole package
    # left out, for every row of its id; a row no run lists is made from the record itself.
    listed = list(rows)
    for r in runs:
        for x in r["notOffered"]:
            keys = [key for key in listed if key[0] == x["id"] and (x["command"] == 0 or key[2] == x["name"])]
            for key in keys or [(x["id"], x["group"], x["name"])]:
                row(key)["notOffered"].setdefault(x["reason"], []).append(r["computer"])
    for key, cell in rows.items():
        cell["ran"] = len(cell["succeeded"]) + sum(len(pcs) for pcs in cell["failed"].values())
        named = set(cell["succeeded"]) | {pc for states in ("failed", "notRun", "notOffered")
                                          for pcs in cell[states].values() for pc in pcs}
        last = max((r["ended"] for r in runs if r["computer"] in cell["succeeded"]), default="")
        cell["missing"] = [r["computer"] for r in runs if r["computer"] not in named and r["ended"] < last]
    return {key: {state: sorted(value) if isinstance(value, list) else
                  {k: sorted(v) for k, v in value.items()} if isinstance(value, dict) else value
                  for state, value in cell.items()} for key, cell in rows.items()}


def _rows_of_report(report):
    """The report's rows in the form of _rows_of_runs."""
    rows = {}
    for row in report["rows"]:
        key = (row["id"], row["group"], row["name"])
        expect(key not in rows, f"the report lists the row {key} twice")
        rows[key] = {
            "ran": row["ran"],
            "succeeded": sorted(row["succeeded"]),
            "failed": {(g["exitCode"], g["result"]): sorted(g["machines"]) for g in row["failed"]},
            "notRun": {g["reason"]: sorted(g["machines"]) for g in row["notRun"]},
            "notOffered": {g["reason"]: sorted(g["machines"]) for g in row["notOffered"]},
            "missing": sorted(row["missing"]),
        }
    return rows


def _machine_of_run(r, file):
    """The report's record of the machine whose result file r is (file: its path)."""
    failed = [x for x in r["ran"] if x["exitCode"] not in SUCCESS_CODES]
    return {"computer": r["computer"], "file": file.lower(), "outcome": r["outcome"], "exitCode": r["exitCode"],
            "succeeded": r["exitCode"] in (0, 3010, 1641), "windows": r["windows"], "started": r["started"],
            "ended": r["ended"], "ran": len(r["ran"]), "failed": len(failed), "notRun": len(r["notRun"]),
            "notOffered": len(r["notOffered"]), "restartStarted": r["restart"],
            "restartNeeded": not r["restart"] and any(x["exitCode"] == 3010 for x in r["ran"]),
            "pendingRestart": r["pendingRestart"]}


def _run_korvel_as(m, computer, *args, timeout=180):
    """Runs Korvel as the computer named, from a batch file that sets COMPUTERNAME first, as a
    script may (Wine gives every program it starts the Linux host's name, whatever the environment
    it is started with), and returns its whole exit code."""
    code_file = m.file("C:\\exitcode.txt")
    with contextlib.suppress(FileNotFoundError):
        os.remove(code_file)
    with open(m.file("C:\\als-computer.cmd"), "w", encoding="cp1252", newline="\r\n") as f:
        f.write(f'@echo off\nset "COMPUTERNAME={computer}"\nstart "" /wait C:\\korvel\\Korvel.exe {" ".join(args)}\n'
                f'>C:\\exitcode.txt echo %ERRORLEVEL%\n')
    stderr = os.path.join(os.path.dirname(m.prefix), "korvel-stderr.txt")
    with open(stderr, "wb") as f:
        try:
            subprocess.run([WINE, "cmd", "/c", r"C:\als-computer.cmd"], env=m.env, stdout=subprocess.DEVNULL,
                           stderr=f, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioFailure(f"Korvel as {computer} did not end within {timeout} s")
    m.settle()
    with open(stderr, "rb") as f:
        if EMULATOR_CRASH in f.read():
            raise EmulatorCrash("the emulation crashed under Korvel (qemu: uncaught target signal)")
    expect(os.path.exists(code_file), f"Korvel's exit code as {computer} was not written")
    with open(code_file, encoding="ascii") as f:
        return int(f.read())


def scenario_report_agrees_with_the_result_files_of_three_machines(build, work, display):
    """Three runs of Korvel, each as another computer, leave their result files in one folder: one
    run succeeds (a row asks for a restart), one has a row that fails with 1603, one leaves out a
    package whose check does not hold and a command whose installer is missing, and runs a row
    the other two do not name. KorvelPlan report --json puts every machine under every row in the
    state and with the exit code, result text or reason its result file gives, and ends with 1 for
    the failed run; the page of --html holds the computer and row names escaped. A file beside
    them that is no result file is listed as unread."""
    m = Machine(build, work, display)
    results_dir = m.file("C:\\results")
    os.makedirs(results_dir)
    # Names with the characters HTML must escape.
    computers = ["PC-ALPHA", "PC-<BETA>&1", "PC-GAMMA"]
    row_b = "Paket <B> & Co"  # package.xml takes them as they are (no entities are decoded)
    missing = ('<package id="d" priority="40" name="Paket D" group="Werkzeuge">\n\t<install>\n'
               '\t\t<cmd path="fehlt.exe"/>\n\t</install>\n</package>\n', {})
    absent = '\t<check type="file" condition="exist" path="C:\\nirgends.txt"/>\n'
    runs = [
        {"a": package("a", "10", "Paket A", "Basis", 0), "b": package("b", "20", row_b, "Basis", 3010),
         "c": package("c", "30", "Paket C", None, 0, checked="0"), "d": package("d", "40", "Paket D", "Werkzeuge", 0)},
        {"a": package("a", "10", "Paket A", "Basis", 0), "b": package("b", "20", row_b, "Basis", 1603),
         "c": package("c", "30", "Paket C", None, 0, checked="0"), "d": package("d", "40", "Paket D", "Werkzeuge", 18)},
        {"a": package("a", "10", "Paket A", "Basis", 0), "b": package("b", "20", row_b, "Basis", 0, extra=absent),
         "c": package("c", "30", "Paket C", None, 0, checked="0"), "d": missing,
         "e": package("e", "50", "Paket E", "Werkzeuge", 0)},
    ]
    files, parsed = [], []
    for number, (computer, packages, code) in enumerate(zip(computers, runs, (3010, 1603, 0)), 1):
        _restage(m, packages)
        file = f"C:\\results\\pc{number}.json"
        got = _run_korvel_as(m, computer, "/silent", "/exitcode", f"/result:{file}")
        expect(got == code, f"{computer}: exit code {got}, expected {code}")
        r = _result(m, file)
        expect(r["computer"] == computer, f"the run as {computer} names the computer {r['computer']!r}")
        files.append(file)
        parsed.append(r)
    # The runs are what the scenario is about: one of each kind, as the report must show them.
    rows = _rows_of_runs(parsed)
    alpha, beta, gamma = computers
    b = ("b", "Basis", row_b)
    d = ("d", "Werkzeuge", "Paket D")
    expect(rows[b]["succeeded"] == [alpha] and rows[d]["succeeded"] == sorted([alpha, beta]),
           f"the successful runs: {rows}")
    expect(rows[b]["failed"] == {(1603, "Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"): [beta]},
           f"the failed row: {rows[b]}")
    offered = {(x["id"], x["command"]): x["reason"] for x in parsed[2]["notOffered"]}
    expect(list(offered) == [("b", 0), ("d", 1)] and "nirgends.txt" in offered[("b", 0)]
           and "does not exist" in offered[("d", 1)], f"{gamma} left out {parsed[2]['notOffered']}")
    expect(rows[("c", None, "Paket C")]["notRun"] == {"not checked": sorted(computers)}, f"the rows not run: {rows}")
    expect(rows[("e", "Werkzeuge", "Paket E")]["missing"] == sorted([alpha, beta]), f"the new row: {rows}")

    # A file of the folder that is no result file is listed, and counts as no machine.
    with open(os.path.join(results_dir, "kaputt.json"), "wb") as f:
        f.write(b'{"schema": "korvel-result/1", "computer": ')

    code, text = _report(m, "--json", r"C:\results")
    expect(code == 1, f"KorvelPlan report ended with {code}, expected 1 for the failed run on {beta}")
    try:
        report = json.loads(text)
    except ValueError as error:
        raise ScenarioFailure(f"the report is no JSON: {error}: {text[:300]!r}")
    expect(report["schema"] == "korvel-report/1", f"schema {report['schema']}")
    expect(report["folders"] == [r"C:\results"] and report["filesFound"] == 4,
           f"folders {report['folders']}, files found {report['filesFound']}")
    unread = [(x["file"].lower(), bool(x["reason"])) for x in report["unread"]]
    expect(unread == [(r"c:\results\kaputt.json", True)], f"unread {report['unread']}")
    got_rows = _rows_of_report(report)
    for key in sorted(set(rows) | set(got_rows), key=repr):
        expect(got_rows.get(key) == rows.get(key),
               f"row {key}: the report says\n{got_rows.get(key)}\nthe result files\n{rows.get(key)}")
    machines = {x["computer"]: {**x, "file": x["file"].lower()} for x in report["machines"]}
    expected = {r["computer"]: _machine_of_run(r, file) for r, file in zip(parsed, files)}
    expect(len(report["machines"]) == 3 and machines == expected,
           "the machines:\n" + json.dumps(machines, indent=1) +
           "\nthe result files:\n" + json.dumps(expected, indent=1))
    waiting = sum(1 for x in expected.values() if x["restartNeeded"] or x["pendingRestart"])
    expect(waiting == 1 and expected[alpha]["restartNeeded"], f"{alpha} does not wait for its restart: {expected}")
    expect(report["totals"] == {"machines": 3, "succeeded": 2, "failed": 1, "waitingForRestart": waiting,
                                "rows": len(rows), "unread": 1}, f"totals {report['totals']}")

    # The page: every computer and row name escaped, none of them as markup.
    os.makedirs(m.file("C:\\bericht"))
    code, text = _report(m, "--html", r"C:\bericht\fleet.html", r"C:\results")
    expect(code == 1, f"KorvelPlan report --html ended with {code}, expected 1")
    expect(all(name in text for name in computers), f"the text report does not name every computer:\n{text}")
    page = m.file("C:\\bericht\\fleet.html")
    expect(os.path.isfile(page), "no page was written")
    with open(page, encoding="utf-8") as f:
        html = f.read()
    for name in computers + [row_b]:
        escaped = name.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        expect(escaped in html, f"the page does not hold {escaped!r}")
    for raw in ("<BETA>", "<B>"):
        expect(raw not in html, f"the page holds {raw!r} as markup")


# ---------------------------------------------------------------------------------------------
# Verified installers: a command's sha256, signer and thumbprint, checked on the installer file
# Korvel holds open from right before the command starts until it has ended

SHA256_MISMATCH = "Nicht gestartet: Die SHA-256-Prüfsumme stimmt nicht. Erwartet: {}, gefunden: {}"
SIGNATURE_MISMATCH = "Nicht gestartet: Die Signatur stimmt nicht. Erwartet: {}, gefunden: {}"
NO_INTEGRITY_REASON = "no sha256, signer or thumbprint, and integrity is required (/requireintegrity)"
# The result file's reasons for a refused installer.
SHA256_REFUSED = "the installer's SHA-256 does not match its sha256"
SIGNER_REFUSED = "the installer's signature does not match its signer or thumbprint"
UNREADABLE_REFUSED = "the installer cannot be opened or read to be checked"
TRUSTED = "0x00000000"  # the trust check's verdict on a signature it trusts
NO_SIGNATURE = "0x800B0100"  # TRUST_E_NOSIGNATURE
BAD_DIGEST = "0x80096010"  # TRUST_E_BAD_DIGEST: the file was changed after it was signed


def _setup_bytes(build):
    with open(os.path.join(build, "examples", "example_setup.exe"), "rb") as f:
        return f.read()


def _checked_rows(m, result):
    """{id: (the row's log status, its "ran" record)} of a run with /result."""
    logged = {name: status for kind, name, status in results(m.log_lines()) if kind == "item"}
    return {x["id"]: (logged.get(x["name"]), x) for x in result["ran"]}


def _expect_integrity(pid, integrity, fields):
    """The integrity record holds fields (name: value; None: the name is absent)."""
    for name, value in fields.items():
        expect(integrity.get(name) == value, f"{pid}: integrity {name} is {integrity.get(name)!r}, expected {value!r}"
                                             f" in {integrity}")


def _expect_started(rows, pid, status="Fertig", **fields):
    """The row pid passed its check and ran: the log and the result file give status, and the
    integrity record passed with fields (see _expect_integrity), and without a reason."""
    logged, record = rows[pid]
    expect(logged == status and record["result"] == status and isinstance(record["exitCode"], int),
           f"{pid}: the log says {logged!r}, the result file {record}")
    integrity = record.get("integrity", {})
    _expect_integrity(pid, integrity, dict(passed=True, reason=None, readError=None, **fields))
    return integrity


def _expect_not_started(rows, pid, line, reason, **fields):
    """The row pid was refused before its command started: the log and the result file give line,
    exitCode is null, and the integrity record fails for reason with fields (see _expect_integrity)."""
    logged, record = rows[pid]
    expect(logged == line, f"{pid}: the log says {logged!r}, expected {line!r}")
    expect(record["result"] == line and record["exitCode"] is None, f"{pid}: the result file says {record}")
    integrity = record.get("integrity", {})
    _expect_integrity(pid, integrity, dict(passed=False, reason=reason, **fields))
    return integrity


def scenario_installer_sha256_checked_before_it_starts(build, work, display):
    """A command's sha256 is compared with the digest of the installer right before it starts: in
    either case of its digits it runs; a digest of other bytes, the whole file's digest for a copy
    that was cut, a malformed value (a digit short, a letter that is no digit) and an installer that
    cannot be opened for reading keep it from starting, and the log and the result file say why."""
    m = Machine(build, work, display)
    setup = _setup_bytes(build)
    digest = hashlib.sha256(setup).hexdigest()
    other = hashlib.sha256(b"ein anderes Programm").hexdigest()

    def pkg(pid, value, content=None):
        xml, files = package(pid, "50", pid.capitalize(), "Prüfsummen", cmd_extra=f' sha256="{value}"')
        return xml, ({"setup.exe": content} if content is not None else files)

    # Every command here would run and end with 0 unchecked: the exit code is the checks' alone.
    m.stage({"gross": pkg("gross", digest.upper()), "klein": pkg("klein", digest), "anders": pkg("anders", other),
             "kurz": pkg("kurz", digest[:-1]), "unhex": pkg("unhex", digest[:-1] + "g")}, settings=QUICK)
    code = m.run_korvel("/exitcode", "/result", whole_code=True)
    expect(code == 1603, f"exit code {code}, expected 1603")
    for pid in ("gross", "klein", "anders", "kurz", "unhex"):
        started = ran(m, r"C:\record.txt", os.path.join(m.korvel_dir, pid, "setup.exe"))
        expect(started == (pid in ("gross", "klein")), f"{pid}: the installer {'ran' if started else 'did not run'}")
    rows = _checked_rows(m, _result(m))
    # The values as written, the digest found in lower case; no signature was asked for.
    unasked = dict(expectedSigner=None, foundSigner=None, signatureStatus=None)
    for pid, value in (("gross", digest.upper()), ("klein", digest)):
        _expect_started(rows, pid, expectedSha256=value, foundSha256=digest, **unasked)
    for pid, value in (("anders", other), ("kurz", digest[:-1]), ("unhex", digest[:-1] + "g")):
        _expect_not_started(rows, pid, SHA256_MISMATCH.format(value, digest), SHA256_REFUSED,
                            expectedSha256=value, foundSha256=digest, readError=None, **unasked)

    # A copy cut in half, named with the whole file's digest; and the whole file, held open by
    # another program that shares it with no one.
    cut = setup[:len(setup) // 2]
    _restage(m, {"gekuerzt": pkg("gekuerzt", digest, cut), "gesperrt": pkg("gesperrt", digest)})
    with m.held_open(r"C:\korvel\gesperrt\setup.exe"):
        code = m.run_korvel("/exitcode", "/result", whole_code=True, settle=False)
    expect(code == 1603, f"exit code {code}, expected 1603")
    expect(not os.path.exists(m.file("C:\\record.txt")), "an installer ran")
    rows = _checked_rows(m, _result(m))
    cut_digest = hashlib.sha256(cut).hexdigest()
    _expect_not_started(rows, "gekuerzt", SHA256_MISMATCH.format(digest, cut_digest), SHA256_REFUSED,
                        expectedSha256=digest, foundSha256=cut_digest, readError=None)
    # Where the digest would be, the log names why the file could not be read.
    read_error = rows["gesperrt"][1].get("integrity", {}).get("readError")
    expect(read_error, f"gesperrt: no readError in {rows['gesperrt'][1]}")
    _expect_not_started(rows, "gesperrt", SHA256_MISMATCH.format(digest, read_error), UNREADABLE_REFUSED,
                        expectedSha256=digest, foundSha256=None)
    with open(os.path.join(m.korvel_dir, "gesperrt", "setup.exe"), "rb") as f:
        expect(f.read() == setup, "the installer held open was changed")


class CodeSigning:
    """A throw-away certificate authority and a code-signing certificate it issued to subject, made
    in folder at test time by the tests' signing helpers (tests/support/signing.sh)."""

    SCRIPT = os.path.join(HERE, "..", "support", "signing.sh")

    def __init__(self, folder, subject):
        self.folder = folder
        self.subject = subject
        os.makedirs(folder)
        self._helper("make_root", folder, "Korvel Szenario Zertifizierungsstelle")
        self._helper("make_signer", folder, "signer", subject)
        self.authority = os.path.join(folder, "root.cer")
        # A certificate's thumbprint is the SHA-1 of its DER encoding.
        with open(os.path.join(folder, "signer.pem"), encoding="ascii") as f:
            self.thumbprint = hashlib.sha1(ssl.PEM_cert_to_DER_cert(f.read())).hexdigest().upper()
        with open(self.authority, "rb") as f:
            self.authority_thumbprint = hashlib.sha1(f.read()).hexdigest().upper()

    def _helper(self, function, *args):
        subprocess.run(["bash", "-c", 'set -euo pipefail; source "$0"; "$@"', self.SCRIPT, function, *args],
                       check=True, stdout=subprocess.DEVNULL, timeout=120)

    def sign(self, source, target):
        """A copy of source with an embedded Authenticode signature (SHA-256)."""
        self._helper("sign", self.folder, "signer", source, target, "sha256")

    def tamper(self, signed, target):
        """A copy of signed with one byte of its code changed after signing."""
        self._helper("tamper", sys.executable, signed, target)

    def trust(self, m):
        """Makes the authority a trusted root of m's prefix, as the certificate manager does on
        Windows (tests/release/root_certificate.py), in both registry views: Windows shares the key
        between them, and Wine's 32-bit side reads the 32-bit one."""
        script = os.path.join(HERE, "..", "release", "root_certificate.py")
        args = subprocess.run([sys.executable, script, self.authority], check=True, stdout=subprocess.PIPE,
                              text=True).stdout.split()
        for view in ("/reg:64", "/reg:32"):
            m.wine("reg", *args, view, check=True)
        m.settle()


def scenario_installer_signer_and_thumbprint_checked_before_it_starts(build, work, display):
    """An installer signed in the test by a throw-away authority that the machine trusts: a command
    naming its signer (in other case) or its certificate's thumbprint (in either case) runs; one
    naming another signer or another certificate does not start, and neither does an unsigned
    installer or one changed after signing, named with the right signer; the log and the result
    file say what was expected and found. The signer's name is not ASCII, as a company's may be."""
    m = Machine(build, work, display)
    signing = CodeSigning(os.path.join(work, "keys"), "Korvel Prüfstelle Süd")
    signing.trust(m)
    setup = os.path.join(build, "examples", "example_setup.exe")
    signed_path, tampered_path = os.path.join(work, "signed.exe"), os.path.join(work, "tampered.exe")
    signing.sign(setup, signed_path)
    signing.tamper(signed_path, tampered_path)
    with open(signed_path, "rb") as f:
        signed = f.read()
    with open(tampered_path, "rb") as f:
        tampered = f.read()
    expect(signed != _setup_bytes(build), "osslsigncode left the file as it was")

    def pkg(pid, attributes, content=signed):
        xml, _ = package(pid, "50", pid.capitalize(), "Signaturen", cmd_extra=attributes)
        return xml, {"setup.exe": content}

    name, thumbprint = signing.subject, signing.thumbprint
    # Every command here would run and end with 0 unchecked: the exit code is the checks' alone.
    m.stage({
        "name": pkg("name", f' signer="{name.lower()}"'),
        "daumen": pkg("daumen", f' thumbprint="{thumbprint.lower()}"'),
        "alles": pkg("alles", f' signer="{name.upper()}" thumbprint="{thumbprint}"'
                              f' sha256="{hashlib.sha256(signed).hexdigest()}"'),
        "fremd": pkg("fremd", ' signer="Jemand Anderes"'),
        "andere": pkg("andere", f' thumbprint="{signing.authority_thumbprint}"'),
        "unsigniert": pkg("unsigniert", f' signer="{name}"', _setup_bytes(build)),
        "veraendert": pkg("veraendert", f' signer="{name}"', tampered),
    }, settings=QUICK)
    code = m.run_korvel("/exitcode", "/result", whole_code=True)
    expect(code == 1603, f"exit code {code}, expected 1603")
    good = ("name", "daumen", "alles")
    for pid in ("name", "daumen", "alles", "fremd", "andere", "unsigniert", "veraendert"):
        started = ran(m, r"C:\record.txt", os.path.join(m.korvel_dir, pid, "setup.exe"))
        expect(started == (pid in good), f"{pid}: the installer {'ran' if started else 'did not run'}")
    rows = _checked_rows(m, _result(m))
    # The signer found as the certificate says it, the thumbprint in upper case.
    _expect_started(rows, "name", expectedSigner=name.lower(), foundSigner=name, signatureStatus=TRUSTED)
    _expect_started(rows, "daumen", expectedThumbprint=thumbprint.lower(), foundThumbprint=thumbprint,
                    foundSigner=name, signatureStatus=TRUSTED)
    _expect_started(rows, "alles", expectedSigner=name.upper(), foundSigner=name, expectedThumbprint=thumbprint,
                    foundThumbprint=thumbprint, foundSha256=hashlib.sha256(signed).hexdigest(),
                    signatureStatus=TRUSTED)
    # The log gives what was named and found: the signer, the thumbprint after it where one is
    # named ("-" for a value not there), the trust check's verdict where it failed.
    _expect_not_started(rows, "fremd", SIGNATURE_MISMATCH.format("Jemand Anderes", name), SIGNER_REFUSED,
                        expectedSigner="Jemand Anderes", foundSigner=name, signatureStatus=TRUSTED)
    other = signing.authority_thumbprint
    _expect_not_started(rows, "andere", SIGNATURE_MISMATCH.format(f"- {other}", f"{name} {thumbprint}"),
                        SIGNER_REFUSED, expectedThumbprint=other, foundThumbprint=thumbprint, foundSigner=name,
                        signatureStatus=TRUSTED)
    unsigned = _expect_not_started(rows, "unsigniert", SIGNATURE_MISMATCH.format(name, f"- {NO_SIGNATURE}"),
                                   SIGNER_REFUSED, expectedSigner=name, signatureStatus=NO_SIGNATURE)
    expect(not unsigned.get("foundSigner"), f"unsigniert: a signer was found: {unsigned}")
    # Whether the trust check still names the signer of a changed file is the system's matter.
    changed = rows["veraendert"][1].get("integrity", {}).get("foundSigner")
    expect(changed in ("", name), f"veraendert: the signer found is {changed!r}")
    _expect_not_started(rows, "veraendert", SIGNATURE_MISMATCH.format(name, f"{changed or '-'} {BAD_DIGEST}"),
                        SIGNER_REFUSED, expectedSigner=name, signatureStatus=BAD_DIGEST)


def scenario_msi_with_sha256_installs_through_msiexec(build, work, display):
    """A Windows Installer package named with its sha256 is checked and installed by the system's
    msiexec.exe; the same package named with another digest is not, and the digest found is the
    package's own (not msiexec.exe's)."""
    m = Machine(build, work, display)
    msi = os.path.join(build, "examples", "runtime.msi")
    with open(msi, "rb") as f:
        content = f.read()
    digest = hashlib.sha256(content).hexdigest()
    other = hashlib.sha256(b"ein anderes Paket").hexdigest()

    def pkg(pid, priority, value):
        return (f'<package id="{pid}" priority="{priority}" name="Laufzeit {pid}" group="MSI">\n\t<install>\n'
                f'\t\t<cmd path="%package%\\runtime.msi" param="/qn" sha256="{value}"/>\n'
                f'\t</install>\n</package>\n', {"runtime.msi": content})

    # The package with the wrong digest comes first: unchecked, it would install the file itself.
    m.stage({"falsch": pkg("falsch", "10", other), "richtig": pkg("richtig", "20", digest.upper())}, settings=QUICK)
    code = m.run_korvel("/exitcode", "/result", whole_code=True, timeout=240)
    expect(code == 1603, f"exit code {code}, expected 1603")
    expect(os.path.exists(m.file("C:\\Program Files\\Korvel Example Runtime\\runtime.txt")),
           "the package did not install its file")
    rows = _checked_rows(m, _result(m))
    expect(list(rows) == ["falsch", "richtig"], f"the rows ran in the order {list(rows)}")
    _expect_started(rows, "richtig", expectedSha256=digest.upper(), foundSha256=digest)
    record = rows["richtig"][1]
    expect(record["exitCode"] == 0 and record["commandLine"].lower().startswith("msiexec.exe /i "),
           f"richtig: {record}")
    _expect_not_started(rows, "falsch", SHA256_MISMATCH.format(other, digest), SHA256_REFUSED, expectedSha256=other,
                        foundSha256=digest)


def scenario_checked_installer_closed_to_writers_while_it_runs(build, work, display):
    """While a command with sha256 runs, no other program can open its installer for writing; a
    command without one leaves its installer open to writers. The installers are Windows Installer
    packages started through a recording stand-in for the system's msiexec.exe, which tries to
    write to them: a program's own file is closed to writers anyway while it runs, a package is
    not."""
    m = Machine(build, work, display)
    plant_stand_in(m, m.file("C:\\windows\\system32\\msiexec.exe"), r"C:\record.txt")
    m.env["WINEDLLOVERRIDES"] += ";msiexec.exe=n"  # the stand-in, not Wine's own
    content = b"Ein Paket, in das der Stellvertreter zu schreiben versucht.\r\n"

    def pkg(pid, attributes):
        target = f"C:\\korvel\\{pid}\\paket.msi"
        return (f'<package id="{pid}" priority="50" name="Paket {pid}" group="Gehalten">\n\t<install>\n'
                f'\t\t<cmd path="paket.msi" param="/trywrite:{target} /record C:\\record.txt"{attributes}/>\n'
                f'\t</install>\n</package>\n', {"paket.msi": content})

    m.stage({"geprueft": pkg("geprueft", f' sha256="{hashlib.sha256(content).hexdigest()}"'),
             "offen": pkg("offen", "")}, settings=QUICK)
    expect(m.run_korvel("/exitcode", "/result", whole_code=True) == 0, "Korvel's exit code is not 0")
    tries = {}
    for start in _starts(m):
        expect(start["program"].lower() == r"c:\windows\system32\msiexec.exe", f"Korvel started {start}")
        match = re.search(r"/trywrite:C:\\korvel\\(\w+)\\paket\.msi", start["commandLine"])
        expect(match and start["write"], f"a start without a try to write: {start}")
        tries[match.group(1)] = start["write"]
    # 32: ERROR_SHARING_VIOLATION, the refusal of a file opened before without write sharing.
    expect(tries == {"geprueft": "refused 32", "offen": "allowed"}, f"the stand-in recorded {tries}")
    for pid in ("geprueft", "offen"):
        with open(os.path.join(m.korvel_dir, pid, "paket.msi"), "rb") as f:
            expect(f.read() == content, f"{pid}: the package was changed")
    rows = _checked_rows(m, _result(m))
    _expect_started(rows, "geprueft", foundSha256=hashlib.sha256(content).hexdigest())
    expect("integrity" not in rows["offen"][1], f"offen: a record of a check that was not asked for: {rows['offen']}")


def scenario_required_integrity_leaves_out_commands_that_name_nothing(build, work, display):
    """With /requireintegrity, or RequireIntegrity="1" in Korvel.XML, a command naming no sha256,
    signer or thumbprint is not offered and does not run, and the result file says why; a command
    naming one still runs. Without either, both run."""
    m = Machine(build, work, display)
    digest = hashlib.sha256(_setup_bytes(build)).hexdigest()
    packages = {"mit": package("mit", "50", "Mit Prüfsumme", "G", cmd_extra=f' sha256="{digest}"'),
                "ohne": package("ohne", "50", "Ohne Prüfsumme", "G")}
    required = '<settings title="Szenario" RequireIntegrity="1"><timer value="1"/></settings>\n'
    cases = [("/requireintegrity", ["/requireintegrity"], QUICK, True),
             ('RequireIntegrity="1"', [], required, True),
             ("neither", [], QUICK, False)]
    without = os.path.join(m.korvel_dir, "ohne", "setup.exe")
    for what, switches, settings, demanded in cases:
        _restage(m, packages, settings)
        code = m.run_korvel(*switches, "/exitcode", "/result", whole_code=True)
        expect(code == 0, f"{what}: exit code {code}, expected 0")
        result = _result(m)
        ids = [x["id"] for x in result["ran"]]
        offered = [(x["file"].lower(), x["command"], x["name"], x["path"].lower(), x["reason"])
                   for x in result["notOffered"]]
        expect(ran(m, r"C:\record.txt", os.path.join(m.korvel_dir, "mit", "setup.exe")),
               f"{what}: the command with a sha256 did not run")
        if demanded:
            expect(ids == ["mit"], f"{what}: ran {ids}")
            expect(not ran(m, r"C:\record.txt", without), f"{what}: the command naming nothing ran")
            expect(offered == [(r"c:\korvel\ohne\package.xml", 1, "Ohne Prüfsumme", r"c:\korvel\ohne\setup.exe",
                                NO_INTEGRITY_REASON)], f"{what}: notOffered {result['notOffered']}")
            items = [r[1] for r in results(m.log_lines()) if r[0] == "item"]
            expect(items == ["Mit Prüfsumme"], f"{what}: the log holds {items}")
        else:
            expect(sorted(ids) == ["mit", "ohne"] and offered == [], f"{what}: ran {ids}, notOffered {offered}")
            expect(ran(m, r"C:\record.txt", without), f"{what}: the command naming nothing did not run")


# ---------------------------------------------------------------------------------------------
# Runs nobody watches: a time limit, a busy Windows Installer, a pending restart

def _starts(m, record="C:\\record.txt"):
    """The lines the example setup recorded (its /record), in order, each a dict: "program" (its
    path), "folder" (the package folder of the program), "commandLine", "pid", "child" (the process
    id of the copy it started with /child, or None), "write" (what its /trywrite found: "allowed",
    "refused N", or None) and "after" (the line it wrote once its wait was over)."""
    path = m.file(record)
    if not os.path.exists(path):
        return []
    starts = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            fields = line.split("|")
            named = dict(field.split(" ", 1) for field in fields[5:] if " " in field)
            starts.append({"program": fields[0], "folder": fields[0].split("\\")[-2], "commandLine": fields[1],
                           "pid": int(named["pid"]), "child": int(named["child"]) if "child" in named else None,
                           "write": named.get("write"), "after": fields[-1] == "after"})
    return starts


TIMED_OUT = "Abgebrochen: nach {} Sekunden nicht beendet (Zeitlimit)"


def scenario_time_limit_ends_a_command_with_its_child(build, work, display):
    """A command that does not end is ended at its time limit, its cmd's own or the settings'
    default, together with the copy of itself it started, and the run goes on with the next row.
    A cmd with timeout="0" has no limit: its child outlives it and wakes, as the others' children
    and the commands themselves would have, had they not been ended."""
    m = Machine(build, work, display)
    # Limits with room for the command to start its child even on a loaded machine under the
    # emulator. The child sleeps past its parent's limit, so it wakes only if it was left running,
    # and not so long that the second child, left running, would wake only after Korvel ended.
    hang = " /child 10000 /sleep 60000 /after"
    m.stage({
        "a": package("a", "10", "Eigenes Limit", "G", 0, options=hang, cmd_extra=' timeout="6"'),
        "b": package("b", "20", "Vorgabe", "G", 0, options=hang),
        "c": package("c", "30", "Danach", "G", 0),
        "d": package("d", "40", "Ohne Limit", "G", 0, options=" /child 1000 /after", cmd_extra=' timeout="0"'),
    }, settings='<settings title="Zeitlimit"><run timeout="7"/><timer value="1"/></settings>\n')
    code = m.run_korvel("/exitcode", "/result", whole_code=True)
    expect(code == 1603, f"exit code {code}, expected 1603 for a command ended at its time limit")
    items = [r[1:] for r in results(m.log_lines()) if r[0] == "item"]
    expected = [("Eigenes Limit", TIMED_OUT.format(6)), ("Vorgabe", TIMED_OUT.format(7)), ("Danach", "Fertig"),
                ("Ohne Limit", "Fertig")]
    expect(items == expected, f"the log holds {items}, expected {expected}")

    r = _result(m)
    expect((r["outcome"], r["exitCode"]) == ("run", 1603), f"the result file says {r}")
    ran = {x["id"]: x for x in r["ran"]}
    expect(list(ran) == ["a", "b", "c", "d"], f"ran {r['ran']}")
    for pid, seconds in (("a", 6), ("b", 7)):
        x = ran[pid]
        expect(x["exitCode"] == 1460 and x["timedOut"] is True and x["result"] == TIMED_OUT.format(seconds)
               and x["reason"] == f"ended after {seconds} seconds: its time limit passed", f"{pid}: {x}")
        # Ended at its limit, not when its 60 seconds were over.
        expect(seconds * 1000 <= x["durationMs"] < seconds * 1000 + 20000, f"{pid} ran {x['durationMs']} ms")
    for pid in "cd":
        x = ran[pid]
        expect(x["exitCode"] == 0 and "timedOut" not in x and "reason" not in x, f"{pid}: {x}")

    starts = _starts(m)
    for folder in "abd":
        lines = [x for x in starts if x["folder"] == folder]
        parents = [x for x in lines if x["child"] is not None]
        expect(len(parents) in (1, 2) and parents[0]["child"] > 0, f"{folder} did not start its child: {lines}")
        parent, child = parents[0]["pid"], parents[0]["child"]
        woke = sorted((x["pid"] == parent, x["pid"] == child) for x in lines if x["after"])
        if folder == "d":
            expect(woke == [(False, True), (True, False)], f"the command without a limit or its child did not "
                                                           f"wake: {lines}")
        else:
            expect(not woke, f"{folder}: a process Korvel should have ended woke: {lines}")
    expect(len([x for x in starts if x["folder"] == "c"]) == 1, f"the row after the time limits did not run: {starts}")


def scenario_busy_installer_is_started_again(build, work, display):
    """A command that ends with 1618 (another installation is in progress) is started again after
    the settings' busywait, up to three starts by default: busy twice and then done, its row
    succeeds, the log shows the last start's result and the result file every start."""
    m = Machine(build, work, display)
    m.stage({"a": package("a", "10", "Beschäftigt", "G", 0, options=r" /exitseq C:\count.txt 1618,1618,0"),
             "b": package("b", "20", "Danach", "G", 0)},
            settings='<settings title="Beschäftigt"><run busywait="2"/><timer value="1"/></settings>\n')
    code = m.run_korvel("/exitcode", "/result", whole_code=True)
    expect(code == 0, f"exit code {code}, expected 0")
    starts = [x["folder"] for x in _starts(m)]
    expect(starts == ["a", "a", "a", "b"], f"the commands started as {starts}")
    items = [r[1:] for r in results(m.log_lines()) if r[0] == "item"]
    expect(items == [("Beschäftigt", "Fertig"), ("Danach", "Fertig")], f"the log holds {items}")
    r = _result(m)
    a, b = r["ran"]
    expect(a["exitCode"] == 0 and a["result"] == "Fertig", f"the busy row's record: {a}")
    expect("tries" not in b, f"a row started once lists tries: {b}")
    tries = a["tries"]
    expect([t["exitCode"] for t in tries] == [1618, 1618, 0], f"tries {tries}")
    expect(all(ISO_UTC.match(t["started"]) and isinstance(t["durationMs"], int) for t in tries), f"tries {tries}")
    expect(tries[0]["started"] == a["started"], f"the first try is not the row's start: {a}")
    starts = [_utc(t["started"]) for t in tries]
    for earlier, start in zip(tries, starts[1:]):
        pause = (start - _utc(earlier["started"])).total_seconds() * 1000 - earlier["durationMs"]
        expect(1900 <= pause < 60000, f"{pause:.0f} ms between two starts, expected the busywait of 2 s: {tries}")
    expect(a["durationMs"] >= sum(t["durationMs"] for t in tries) + 2 * 1900, f"the row's duration: {a}")


def _utc(text):
    return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%fZ")


def scenario_busy_installer_exit_codes(build, work, display):
    """With /exitcode a run whose only failures ended with 1618 after their last start ends with
    1618, so that the deployment system tries again later; a real failure beside it gives 1603.
    busytries gives the number of starts."""
    m = Machine(build, work, display)
    def busy(tries):
        return f'<settings title="Beschäftigt"><run busytries="{tries}" busywait="1"/><timer value="1"/></settings>\n'

    cases = [
        ("only a busy command fails", busy(2), {"a": 1618, "b": 0}, 1618, {"a": 2, "b": 1}),
        ("a busy command beside one asking for a restart", busy(2), {"a": 3010, "b": 1618}, 1618, {"a": 1, "b": 2}),
        ("a busy command beside one that fails", busy(2), {"a": 1618, "b": 1603}, 1603, {"a": 2, "b": 1}),
        ("busytries=1: one start only", busy(1), {"a": 1618}, 1618, {"a": 1}),
    ]
    for what, settings, codes, expected, count in cases:
        _restage(m, {pid: package(pid, "50", f"Paket {pid.upper()}", "G", code) for pid, code in codes.items()},
                 settings)
        got = m.run_korvel("/exitcode", "/result", whole_code=True)
        expect(got == expected, f"{what}: exit code {got}, expected {expected}")
        started = {pid: [x["folder"] for x in _starts(m)].count(pid) for pid in codes}
        expect(started == count, f"{what}: started {started}, expected {count}")
        r = _result(m)
        expect((r["outcome"], r["exitCode"]) == ("run", expected), f"{what}: the result file says {r}")
        items = dict(r[1:] for r in results(m.log_lines()) if r[0] == "item")
        expect([x["id"] for x in r["ran"]] == list(codes), f"{what}: ran {r['ran']}")
        for x in r["ran"]:
            code = codes[x["id"]]
            expect(x["exitCode"] == code and items.get(x["name"]) == x["result"], f"{what}: {x}, the log {items}")
            if code == 1618:
                expect(x["result"] == "Fehlgeschlagen. Fehlercode: 1618 (0x00000652)", f"{what}: {x}")
            # Only a command started more than once lists its starts.
            tries = [t["exitCode"] for t in x.get("tries", [{"exitCode": code}])]
            expect(tries == [code] * count[x["id"]] and ("tries" in x) == (count[x["id"]] > 1),
                   f"{what}: {x['id']} lists the tries {x.get('tries')}")


# The marks of a pending restart, by the name the result file gives them, and how a scenario sets
# each in the native registry view.
PENDING_RESTART_MARKS = [
    ("PendingFileRenameOperations", r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager",
     "PendingFileRenameOperations"),
    ("RebootPending", r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Component Based Servicing\RebootPending",
     None),
    ("RebootRequired", r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update\RebootRequired",
     None),
]


# A file to be replaced at the next start, by the names Windows gives them (reg's "\0" parts them).
PENDING_RENAME = r"\??\C:\korvel-alt.txt\0\??\C:\korvel-neu.txt"


def _set_mark(m, key, value, view="/reg:64", data=PENDING_RENAME):
    if value:
        m.reg_add(key, value, data, kind="REG_MULTI_SZ", view=view)
    else:
        m.reg_add(key, view=view)


def _clear_mark(m, key, value, view="/reg:64"):
    m.reg_delete(key, value, view=view)
    code, _ = m.reg_query(key, value, view=view)
    expect(code != 0, f"{key} {value or ''} is still there")


def scenario_pending_restart_is_reported_and_may_stop_the_run(build, work, display):
    """Each mark of a pending restart, set alone in the native registry view (also for the 32-bit
    build, whose own view is another), is named in the result file; with pendingrestart="stop"
    nothing runs and /exitcode gives 350; without it the rows run as usual. A mark in the 32-bit
    view only, or no mark, stops nothing."""
    m = Machine(build, work, display)
    packages = {"a": package("a", "10", "Paket A", "G", 0), "b": package("b", "20", "Paket B", None, 0)}
    stop = '<settings title="Neustart"><run pendingrestart="stop"/><timer value="1"/></settings>\n'
    reason = "a restart is pending, and the settings say not to run then"

    def run(settings, marks):
        _restage(m, packages, settings)
        code = m.run_korvel("/exitcode", "/result", whole_code=True)
        r = _result(m)
        expect(r["pendingRestart"] == marks, f"pendingRestart {r['pendingRestart']}, expected {marks}")
        return code, r

    def ran_as_usual(code, r, what):
        expect((code, r["outcome"], r["exitCode"]) == (0, "run", 0), f"{what}: exit code {code}, {r}")
        expect([x["id"] for x in r["ran"]] == ["a", "b"] and r["notRun"] == [], f"{what}: {r}")
        expect([x["folder"] for x in _starts(m)] == ["a", "b"], f"{what}: the commands started {_starts(m)}")
        items = [x[1:] for x in results(m.log_lines()) if x[0] == "item"]
        expect(items == [("Paket A", "Fertig"), ("Paket B", "Fertig")], f"{what}: the log holds {items}")

    with m.one_session():
        # A value that lists nothing is no mark: nothing waits for the restart.
        name, key, value = PENDING_RESTART_MARKS[0]
        _set_mark(m, key, value, data="")
        code, r = run(stop, [])
        ran_as_usual(code, r, "no mark, an empty PendingFileRenameOperations")
        _clear_mark(m, key, value)
        for name, key, value in PENDING_RESTART_MARKS:
            _set_mark(m, key, value)
            code, r = run(stop, [name])
            expect((code, r["outcome"], r["exitCode"]) == (350, "pending-restart", 350),
                   f"{name}: exit code {code}, {r}")
            expect(r["ran"] == [] and r["restart"] is False, f"{name}: {r}")
            not_run = [(x["id"], x["group"], x["name"], x["reason"]) for x in r["notRun"]]
            expect(not_run == [("a", "G", "Paket A", reason), ("b", None, "Paket B", reason)], f"{name}: {not_run}")
            expect(_starts(m) == [], f"{name}: a command ran: {_starts(m)}")
            lines = [line for line in m.log_lines() if line]
            expect(lines == [f"Nichts wurde gestartet: Ein Neustart des Computers steht aus ({name})."],
                   f"{name}: the log holds {lines}")
            ran_as_usual(*run(QUICK, [name]), f"{name} without pendingrestart")
            _clear_mark(m, key, value)
        # All three at once, in the order the result file gives them; reported without stopping.
        for name, key, value in PENDING_RESTART_MARKS:
            _set_mark(m, key, value)
        ran_as_usual(*run(QUICK, [name for name, _, _ in PENDING_RESTART_MARKS]), "every mark")
        for name, key, value in PENDING_RESTART_MARKS:
            _clear_mark(m, key, value)
        # The two keys in the 32-bit view only: no mark in the native one.
        for name, key, value in PENDING_RESTART_MARKS[1:]:
            _set_mark(m, key, value, view="/reg:32")
            expect(m.reg_query(key, view="/reg:64")[0] != 0, f"{name} in the 32-bit view shows in the native one")
        ran_as_usual(*run(stop, []), "marks in the 32-bit view only")
        for name, key, value in PENDING_RESTART_MARKS[1:]:
            _clear_mark(m, key, value, view="/reg:32")


def is_32bit(build):
    with open(os.path.join(build, "installer", "Korvel.exe"), "rb") as f:
        data = f.read(4096)
    pe = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[pe + 4:pe + 6], "little") == 0x14C


SCENARIOS = {name[len("scenario_"):]: fn for name, fn in globals().items() if name.startswith("scenario_")}


def run_scenario(name, build, display, keep):
    """Runs one scenario in a work folder of its own and prints its result; True when it passed.
    A crash of the emulation under a 32-bit Korvel runs it again, in a new folder."""
    os.makedirs(os.path.join(build, "scenarios-work"), exist_ok=True)
    started = time.time()
    for attempt in range(1, EMULATOR_ATTEMPTS + 1):
        work = tempfile.mkdtemp(prefix=f"{name}-", dir=os.path.join(build, "scenarios-work"))
        try:
            SCENARIOS[name](build, work, display)
            print(f"PASS {name} ({time.time() - started:.1f} s)")
            return True
        except EmulatorCrash as error:
            print(f"NOTE {name}: {error} (attempt {attempt} of {EMULATOR_ATTEMPTS})")
        except Exception as error:  # a scenario's failure is reported, the others still run
            print(f"FAIL {name}: {error}")
            if not isinstance(error, ScenarioFailure):
                traceback.print_exc()
            return False
        finally:
            env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"))
            subprocess.run([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not keep:
                shutil.rmtree(work, ignore_errors=True)
    print(f"FAIL {name}: the emulation crashed in each of {EMULATOR_ATTEMPTS} attempts")
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--arch", choices=["x86", "x64"], help="the build's architecture (default: its Korvel.exe's)")
    parser.add_argument("--keep", action="store_true", help="keep the work folders")
    parser.add_argument("--jobs", type=int, default=1, help="scenarios run at once (each with its own display)")
    parser.add_argument("--programs", help="a folder with Korvel.exe and KorvelPlan.exe to test instead of the build's "
                                           "(a release's); the build gives the test aids and the example tree")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    global PROGRAMS_DIR
    PROGRAMS_DIR = os.path.abspath(args.programs) if args.programs else None
    build = os.path.abspath(args.build)
    wow64 = args.arch == "x86" if args.arch else is_32bit(build)
    names = [name for name in SCENARIOS if wow64 or not name.startswith("wow64_")]
    if args.list:
        print("\n".join(names))
        return 0
    chosen = list(args.only or names)
    passed = failed = 0
    lock = threading.Lock()

    def worker():
        # Each worker has a display of its own; every scenario has its own prefix and work folder.
        nonlocal passed, failed
        with xvfb() as display:
            while True:
                with lock:
                    if not chosen:
                        return
                    name = chosen.pop(0)
                ok = run_scenario(name, build, display, args.keep)
                with lock:
                    if ok:
                        passed += 1
                    else:
                        failed += 1

    workers = [threading.Thread(target=worker) for _ in range(max(1, min(args.jobs, len(chosen))))]
    for thread in workers:
        thread.start()
    for thread in workers:
        thread.join()
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
