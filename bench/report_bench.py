#!/usr/bin/env python3
"""KorvelPlan report on a generated fleet: the time of the text, JSON and HTML reports of 10,000
machines of 50 rows each, and the memory they take.

    bench/report_bench.py [--machines 10000] [--rows 50] [--seed 20261214] [--dir DIR] [--runs 3]
                          [--win64 build/win64] [--native build/native/planner/KorvelPlan]
                          [--pad 5] [--no-wine] [--no-native] [--keep]

Writes the fleet's result files below DIR (default /tmp/korvel-report-bench), as Korvel writes
them (korvel-result/1, the same fields and layout): one file per computer in 20 site folders,
each with 50 records of a catalogue of 64 package rows (ran with command line, result text,
start and duration, some with an integrity record; "not checked" rows; rows not offered with the
loader's reasons). About one ran row in ten fails (1603, 1618, 1605, 2, a time limit, a refused
installer), one machine in twenty has a pending restart, one in thirty also left an older run in
"archiv" (an earlier "ended"), and a handful of files are broken (cut off, empty, not UTF-8,
another schema, nested too deep). The same seed writes the same files.

Then times, best of --runs each:

  wine start   wine64 KorvelPlan.exe report (no folder: a usage error, nothing read): Wine's own
               start-up and the program's load, in the same prefix, with its server kept running
  text, json, html
               wine64 build/win64/planner/KorvelPlan.exe report [--json | --html FILE] DIR
  native       the same three with the Linux build (--native), under /usr/bin/time -v

and the peak memory: the native program's maximum resident set (time -v), and the Wine
process's (the high-water mark VmHWM of the process running KorvelPlan.exe, read every 50 ms while
it runs, so a run shorter than that may show less than its peak). The target is a text report of
10,000 x 50 in less than 10 s under Wine with the 64-bit build.

--pad N (default 5; 0 skips it) writes the same fleet a second time, each file padded with fields
the reader does not know (a log text in every ran record, an inventory list in the file) to N
times its bytes, and compares the peak memory of both: a report keeps machines, rows and texts,
and drops each file once it is folded in, so the two should differ by about the largest file.
A third fleet with half the machines shows how memory grows with the machines.
"""
import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
WINE_RUN = ROOT / "cmake" / "wine-run.sh"

SITES = 20
GROUPS = ["Laufzeitbibliotheken", "Werkzeuge", "Updates", "Büro", "Treiber", "Sicherheit", "Entwicklung", None]
CATALOGUE_SIZE = 64
FAILURES = [  # exit code, weight; None: refused before the command ran
    (1603, 50), (1618, 12), (1605, 8), (2, 6), (1460, 6), (None, 4), (2147942402, 4), (5, 3), (1641, 2)]
PENDING_MARKS = ["PendingFileRenameOperations", "RebootPending", "RebootRequired"]
WINDOWS = [("6.1.7601.17514", "x64", 1031), ("10.0.19045.3803", "x64", 1031), ("10.0.22631.2861", "x64", 1031),
           ("10.0.19045.3803", "x64", 1033), ("6.1.7601.17514", "x86", 1031)]


def catalogue(rng):
    """The fleet's package rows: id, group, name, installer, whether its command names a sha256,
    and the reason the loader leaves it out where it does."""
    rows = []
    for index in range(CATALOGUE_SIZE):
        group = GROUPS[index % len(GROUPS)]
        pid = f"paket{index:02d}"
        reason = rng.choice([
            "package check: os {version} >= 10.0 is false",
            f"package check: file %programfiles%\\Hersteller{index}\\tool.exe does not exist",
            f"the installer C:\\Korvel\\packages\\{pid}\\x64\\setup.exe does not exist",
            "architecture x64 does not match x86",
            f"package check: registry HKLM\\Software\\Hersteller{index}\\Version 2.5.1 < 2.0 is false",
        ])
        name = f"Paket {index:02d} – Beispielanwendung für Büro und Verwaltung"
        rows.append({"id": pid, "group": group, "name": name, "setup": f"C:\\Korvel\\packages\\{pid}\\setup.exe",
                     "sha256": index % 5 == 0, "reason": reason})
    return rows


def iso(ms):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(ms // 1000)) + f".{ms % 1000:03d}Z"


def failed_text(code):
    return f"Fehlgeschlagen. Fehlercode: {code} (0x{code:08X})"


def machine_run(rng, rows, computer, ended_ms, count, pad):
    """One result file's text: count records of rows (a random subset of the catalogue, in its
    order), as Korvel writes them; pad > 1 adds unknown fields up to about pad times the bytes."""
    version, arch, language = rng.choice(WINDOWS)
    chosen = sorted(rng.sample(range(len(rows)), count))
    started_ms = ended_ms - rng.randint(60_000, 3_600_000)
    pending = rng.sample(PENDING_MARKS, rng.randint(1, 2)) if rng.random() < 0.05 else []
    ran, not_run, not_offered = [], [], []
    clock = started_ms + 2000
    any_failed = any_busy = any_restart = False
    for index in chosen:
        row = rows[index]
        draw = rng.random()
        if draw < 0.08:
            not_offered.append({"file": f"C:\\Korvel\\packages\\{row['id']}\\package.xml",
                                "command": rng.choice([0, 1]), "id": row["id"], "group": row["group"],
                                "name": row["name"], "path": row["setup"],
                                "reason": row["reason"].format(version=version)})
            continue
        if draw < 0.14:
            not_run.append({"id": row["id"], "group": row["group"], "name": row["name"], "reason": "not checked"})
            continue
        record = {"id": row["id"], "group": row["group"], "name": row["name"],
                  "commandLine": f"{row['setup']} /quiet /norestart /log C:\\Windows\\Temp\\{row['id']}.log"}
        duration = rng.randint(300, 120_000)
        extra = {}
        if rng.random() < 0.10:
            code = rng.choices([c for c, _ in FAILURES], [w for _, w in FAILURES])[0]
            if code is None:
                text = ("Nicht gestartet: Die SHA-256-Prüfsumme stimmt nicht. Erwartet: " + "ab" * 32 +
                        ", gefunden: " + "cd" * 32)
                extra["integrity"] = {"passed": False, "reason": "the installer's SHA-256 does not match its sha256",
                                      "expectedSha256": "ab" * 32, "foundSha256": "cd" * 32}
            elif code == 1460:
                text = "Abgebrochen: nach 3600 Sekunden nicht beendet (Zeitlimit)"
                extra.update(timedOut=True, reason="ended after 3600 seconds: its time limit passed")
                duration = 3_600_000
            else:
                text = failed_text(code)
            any_failed |= code != 1618
            any_busy |= code == 1618
        else:
            code = rng.choices([0, 3010, 18], [97, 2, 1])[0]
            text = "Fertig (Reboot required)" if code == 3010 else "Fertig"
            any_restart |= code == 3010
        if row["sha256"] and "integrity" not in extra:
            digest = f"{rng.getrandbits(256):064x}"
            extra["integrity"] = {"passed": True, "expectedSha256": digest, "foundSha256": digest}
        record.update(exitCode=code, result=text, started=iso(clock), durationMs=duration, **extra)
        if pad > 1:
            record["vendorLog"] = None  # filled below
        clock += duration + rng.randint(50, 2000)
        ran.append(record)
    exit_code = 1603 if any_failed else 1618 if any_busy else 3010 if any_restart else 0
    document = {"schema": "korvel-result/1", "korvelVersion": "1.4.0", "computer": computer,
                "windows": {"version": version, "architecture": arch, "language": language},
                "started": iso(started_ms), "ended": iso(max(ended_ms, clock)), "outcome": "run",
                "exitCode": exit_code, "restart": False, "pendingRestart": pending,
                "ran": ran, "notRun": not_run, "notOffered": not_offered}
    text = json.dumps(document, ensure_ascii=False)
    if pad > 1:
        # Unknown fields: half of the padding in the ran records, half in an inventory list.
        target = len(text.encode("utf-8")) * pad
        missing = target - len(text.encode("utf-8"))
        each = missing // 2 // max(1, len(ran))
        for record in ran:
            record["vendorLog"] = "Protokoll des Installationsprogramms: " + "x" * max(0, each - 60)
        text = json.dumps(document, ensure_ascii=False)
        rest = target - len(text.encode("utf-8"))
        document["inventory"] = [f"Software {i:04d}: " + "y" * 180 for i in range(max(0, rest // 200))]
        text = json.dumps(document, ensure_ascii=False)
    return text


BROKEN = {
    "abgeschnitten.json": lambda good: good[: len(good) // 2],
    "leer.json": lambda good: b"",
    "kein-utf8.json": lambda good: good.replace(b"Fertig", b"Fertig \xff\xfe", 1),
    "anderes-schema.json": lambda good: good.replace(b"korvel-result/1", b"korvel-result/9", 1),
    "kein-objekt.json": lambda good: b"[1, 2, 3]\n",
    "zu-tief.json": lambda good: b"[" * 200 + b"]" * 200,
    "falscher-typ.json": lambda good: good.replace(b'"exitCode": ', b'"exitCode": "0", "x": ', 1),
    "zufall.json": lambda good: random.Random(7).randbytes(4096),
}


def generate(folder, machines, rows_per_machine, seed, pad):
    """Writes the fleet below folder; returns (files, bytes)."""
    rng = random.Random(seed)
    rows = catalogue(rng)
    if folder.exists():
        shutil.rmtree(folder)
    for site in range(SITES):
        (folder / f"standort-{site:02d}").mkdir(parents=True)
    (folder / "archiv").mkdir()
    (folder / "defekt").mkdir()
    base = 1_797_000_000_000  # 2026-12
    files = size = 0
    sample = None
    for index in range(machines):
        computer = f"PC-{index:05d}"
        ended = base + rng.randint(0, 7 * 86_400_000)
        older = rng.random() < 1 / 30
        text = machine_run(rng, rows, computer, ended, rows_per_machine, pad).encode("utf-8")
        path = folder / f"standort-{index % SITES:02d}" / f"{computer}.json"
        path.write_bytes(text)
        files, size = files + 1, size + len(text)
        sample = sample or text
        if older:
            earlier = machine_run(rng, rows, computer, ended - rng.randint(86_400_000, 20 * 86_400_000),
                                  rows_per_machine, pad).encode("utf-8")
            (folder / "archiv" / f"{computer}-alt.json").write_bytes(earlier)
            files, size = files + 1, size + len(earlier)
    for name, make in BROKEN.items():
        data = make(sample)
        (folder / "defekt" / name).write_bytes(data)
        files, size = files + 1, size + len(data)
    return files, size


class Wine:
    """A prefix of its own in the build tree, a copy of its Wine template, with its server kept
    running between the timed runs."""

    def __init__(self, build):
        self.build = Path(build).resolve()
        self.program = self.build / "planner" / "KorvelPlan.exe"
        self.env = dict(os.environ, WINEPREFIX=str(self.build / "report-bench-prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=",
                        KORVEL_WINE_TEMPLATE=str(self.build / "wineprefix-template"))
        subprocess.run([str(WINE_RUN), "--init"], env=self.env, check=True, timeout=900,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.server = subprocess.Popen([WINESERVER, "-p", "-f"], env=self.env)
        self.run(["report"])  # the first start loads what later ones find in the cache

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=60)
        self.server.wait(timeout=60)

    def run(self, args):
        """(seconds, exit code, bytes written, peak resident set in KiB of the process running
        KorvelPlan.exe or None) of one run."""
        peak = [None]
        done = threading.Event()

        def watch():
            # The process that runs the program is the one whose command line names it.
            while not done.is_set():
                for pid in os.listdir("/proc"):
                    if not pid.isdigit():
                        continue
                    try:
                        with open(f"/proc/{pid}/cmdline", "rb") as f:
                            if b"KorvelPlan.exe" not in f.read():
                                continue
                        with open(f"/proc/{pid}/status") as f:
                            hwm = re.search(r"VmHWM:\s+(\d+)", f.read())
                    except OSError:
                        continue
                    if hwm:
                        peak[0] = max(peak[0] or 0, int(hwm.group(1)))
                done.wait(0.05)

        watcher = threading.Thread(target=watch)
        watcher.start()
        # Output to files, not pipes: the session's own processes (services.exe, winedevice.exe),
        # started with the first program, inherit them and keep running with the server.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            started = time.perf_counter()
            code = subprocess.run([WINE, str(self.program), *args], env=self.env, stdout=out, stderr=err).returncode
            seconds = time.perf_counter() - started
            done.set()
            watcher.join()
            size = out.seek(0, os.SEEK_END)
            err.seek(0)
            return seconds, code, size, peak[0], err.read()


def windows_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def native_run(program, args):
    """(seconds, exit code, bytes written, peak resident set in KiB) of one run under time -v."""
    started = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v", str(program), *args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    seconds = time.perf_counter() - started
    rss = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return seconds, result.returncode, len(result.stdout), int(rss.group(1)) if rss else None, result.stderr


def best(runs, timed):
    """The fastest of runs calls of timed(); the peak memory is the largest seen."""
    results = [timed() for _ in range(runs)]
    fastest = min(results, key=lambda r: r[0])
    peaks = [r[3] for r in results if r[3] is not None]
    return fastest[0], fastest[1], fastest[2], max(peaks) if peaks else None, fastest[4]


def mib(kib):
    return f"{kib / 1024:.0f} MiB" if kib else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--machines", type=int, default=10_000)
    parser.add_argument("--rows", type=int, default=50)
    parser.add_argument("--seed", type=int, default=20261214)
    parser.add_argument("--dir", default="/tmp/korvel-report-bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--win64", default=str(ROOT / "build" / "win64"))
    parser.add_argument("--native", default=str(ROOT / "build" / "native" / "planner" / "KorvelPlan"))
    parser.add_argument("--pad", type=int, default=5, help="padded fleet at N times the bytes (0: none)")
    parser.add_argument("--no-wine", action="store_true")
    parser.add_argument("--no-native", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the generated fleets")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)

    base = Path(args.dir)
    fleets = [("fleet", base / "fleet", args.machines, 1)]
    if args.pad > 1:
        fleets.append((f"padded x{args.pad}", base / "padded", args.machines, args.pad))
        fleets.append(("half the machines", base / "half", args.machines // 2, 1))
    sizes = {}
    for label, folder, machines, pad in fleets:
        started = time.perf_counter()
        files, size = generate(folder, machines, args.rows, args.seed, pad)
        sizes[label] = (machines, files, size)
        print(f"{label}: {files} files, {size / 1e6:.0f} MB, {machines} machines x {args.rows} rows in {folder} "
              f"(written in {time.perf_counter() - started:.0f} s)")

    wine = None
    if not args.no_wine:
        wine = Wine(args.win64)
    native = None if args.no_native or not Path(args.native).exists() else Path(args.native)
    if not args.no_native and native is None:
        print(f"no native build at {args.native}: its figures are left out")
    table = []  # (fleet, run, wine s, wine peak, native s, native peak, exit code, output bytes)
    try:
        if wine:
            seconds, code, _, peak, _ = best(args.runs, lambda: wine.run(["report"]))
            table.append(("-", "wine start (report, no folder)", seconds, peak, None, None, code, 0))
        for label, folder, _, _ in fleets:
            page = folder.parent / f"{folder.name}.html"
            kinds = [("text", []), ("json", ["--json"]), ("html", ["--html", None])] if label == "fleet" else \
                [("text", [])]
            for kind, extra in kinds:
                row = [label, kind, None, None, None, None, None, None]
                if wine:
                    wine_args = ["report", *[windows_path(page) if a is None else a for a in extra],
                                 windows_path(folder)]
                    seconds, code, out, peak, err = best(args.runs, lambda: wine.run(wine_args))
                    row[2:4], row[6], row[7] = (seconds, peak), code, out
                    if code not in (0, 1):
                        print(f"wine {' '.join(wine_args)} ended with {code}: {err[-400:]!r}")
                if native:
                    native_args = ["report", *[str(page) if a is None else a for a in extra], str(folder)]
                    seconds, code, out, peak, err = best(args.runs, lambda: native_run(native, native_args))
                    row[4:6] = seconds, peak
                    row[6], row[7] = (row[6] if row[6] is not None else code), (row[7] or out)
                    if code not in (0, 1):
                        print(f"{native} {' '.join(native_args)} ended with {code}: {err[-400:]!r}")
                if kind == "html" and page.exists():
                    row[7] = page.stat().st_size
                table.append(tuple(row))
    finally:
        if wine:
            wine.close()

    print()
    print(f"{'fleet':<18} {'report':<32} {'wine64':>8} {'wine peak':>10} {'native':>8} {'native peak':>12} "
          f"{'exit':>4} {'output':>10}")
    for fleet, kind, ws, wp, ns, np, code, out in table:
        print(f"{fleet:<18} {kind:<32} {f'{ws:.2f} s' if ws is not None else '-':>8} {mib(wp):>10} "
              f"{f'{ns:.2f} s' if ns is not None else '-':>8} {mib(np):>12} {code if code is not None else '-':>4} "
              f"{f'{out / 1e6:.1f} MB' if out else '-':>10}")
    print()
    for label, (machines, files, size) in sizes.items():
        print(f"{label}: {machines} machines, {files} files, {size / 1e6:.0f} MB")
    start = next((r[2] for r in table if r[0] == "-"), None)
    text = next((r for r in table if r[0] == "fleet" and r[1] == "text"), None)
    if text and text[2] is not None:
        verdict = "within" if text[2] < 10 else "OVER"
        net = f", {text[2] - start:.2f} s without Wine's start" if start is not None else ""
        print(f"text report of {args.machines} x {args.rows} under Wine: {text[2]:.2f} s{net}: "
              f"{verdict} the 10 s target")
    if not args.keep:
        for _, folder, _, _ in fleets:
            shutil.rmtree(folder, ignore_errors=True)
            with_page = folder.parent / f"{folder.name}.html"
            if with_page.exists():
                with_page.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main())
