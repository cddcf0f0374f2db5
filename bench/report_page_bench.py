#!/usr/bin/env python3
"""The report page of a large fleet in headless Chromium: its size, its load and its filters.

    bench/report_page_bench.py [--korvelplan PATH] [--machines 2000] [--rows 200] [--keep DIR] [--runs 3]

Writes a result file per machine (every machine lists every row, in groups of ten: most rows
succeed; some fail with 1603, 1618 or a system error, end with 3010, are not run or not offered;
the last rows are missing from the machines that ran before they were added), makes the page with
KorvelPlan report --html (native build, build/native/planner/KorvelPlan by default), opens it in
headless Chromium through tests/support/webdriver.py and prints:

  the page's size in MB and KorvelPlan's time to read the files and write it;
  from the navigation's start: first paint, first contentful paint, DOMContentLoaded and load;
  per filter and sort, measured in the page: the change dispatched, then a forced layout
  (performance.now around both), and the time until the next frame after it.

A measurement, not a test: nothing is held to a limit. Best of --runs page loads; each filter is
timed on every load.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
from webdriver import Chromium  # noqa: E402

GROUP_SIZE = 10


def rows_of(count):
    """(id, group, name) of each row; the last group's rows have no group."""
    rows = []
    for r in range(count):
        group = f"Gruppe {r // GROUP_SIZE:02d}" if r < count - GROUP_SIZE else None
        rows.append((f"pkg{r:03d}", group, f"Paket {r:03d} Beispielanwendung"))
    return rows


def machine_file(index, rows, rng):
    computer = f"PC-{index:04d}"
    ended_minute = index % 600
    added_late = ended_minute < 120  # ran before the last five rows were added
    ran, not_run, not_offered = [], [], []
    code_of_run = 0
    failing = rng.random() < 0.06
    for r, (rid, group, name) in enumerate(rows):
        if added_late and r >= len(rows) - 5:
            continue
        pick = rng.random()
        record = {"id": rid, "group": group, "name": name}
        if r % 17 == 3 and index % 3 == 0:
            not_offered.append({"file": f"C:\\Korvel\\packages\\{rid}\\package.xml", "command": 0, "id": rid,
                                "group": group, "name": name, "path": "",
                                "reason": "package check: arch x86 does not match x64"})
        elif pick < 0.01:
            not_run.append(dict(record, reason="not checked"))
        elif failing and pick < 0.04:
            code = rng.choice([1603, 1603, 1603, 1618, 2147942402])
            ran.append(dict(record, commandLine=f"C:\\Korvel\\packages\\{rid}\\setup.exe /q", exitCode=code,
                            result=f"Fehlgeschlagen. Fehlercode: {code} (0x{code:08X})",
                            started="2026-12-13T07:59:00.000Z", durationMs=5120))
            code_of_run = 1603
        else:
            code = 3010 if pick > 0.9995 else 0
            if code == 3010 and code_of_run == 0:
                code_of_run = 3010
            ran.append(dict(record, commandLine=f"C:\\Korvel\\packages\\{rid}\\setup.exe /q", exitCode=code,
                            result="Fertig (Reboot required)" if code else "Fertig",
                            started="2026-12-13T07:59:00.000Z", durationMs=5120))
    return computer, {
        "schema": "korvel-result/1", "korvelVersion": "1.0.0", "computer": computer,
        "windows": {"version": rng.choice(["10.0.19045.3803", "10.0.22631.2861", "6.1.7601.17514"]),
                    "architecture": "x64", "language": 1031},
        "started": "2026-12-13T07:58:02.125Z",
        "ended": f"2026-12-13T{8 + ended_minute // 60:02d}:{ended_minute % 60:02d}:44.310Z",
        "outcome": "run", "exitCode": code_of_run, "restart": False,
        "pendingRestart": ["RebootPending"] if index % 97 == 0 else [],
        "ran": ran, "notRun": not_run, "notOffered": not_offered}


def write_fleet(folder, machines, rows):
    rng = random.Random(42)
    all_rows = rows_of(rows)
    for index in range(1, machines + 1):
        computer, run = machine_file(index, all_rows, rng)
        with open(folder / f"{computer}.json", "w", encoding="utf-8") as f:
            json.dump(run, f, ensure_ascii=False)


# Run in the page: one change, timed to the end of a forced layout and to the next frame.
MEASURE = r"""
var done = arguments[arguments.length - 1], what = arguments[0], value = arguments[1];
var d = document, e = d.getElementById(what === 'sort' ? 'mt' : what), t0 = performance.now();
function fire(target, type) {
  var ev = d.createEvent('Event'); ev.initEvent(type, true, true); target.dispatchEvent(ev);
}
if (what === 'sort') {
  d.querySelector('#mt .mh').rows[0].cells[value].click();
} else if (what === 'gridsort') {
  d.querySelector('#g .hd th.cn').click();
} else {
  e.value = value; fire(e, what === 'fs' ? 'input' : 'change');
}
var height = d.body.offsetHeight, t1 = performance.now();
requestAnimationFrame(function () { setTimeout(function () {
  var rows = d.querySelector('#g .gb').children, shown = 0;  // each machine's row: a block
  for (var i = 0; i < rows.length; i++) if (rows[i].style.display !== 'none') shown++;
  done({layout: t1 - t0, frame: performance.now() - t0, shown: shown, height: height});
}, 0); });
"""

STEPS = [("outcome: failed", "fo", "f"), ("outcome: waiting for a restart", "fo", "w"),
         ("outcome: succeeded", "fo", "s"), ("outcome: all", "fo", ""),
         ("group: one of 20", "fg", "3"), ("group: all", "fg", ""),
         ("search: 'pc-01' (100 machines)", "fs", "pc-01"), ("search: cleared", "fs", ""),
         ("sort machines by exit code", "sort", 2), ("sort machines by exit code, down", "sort", 2),
         ("sort the grid by computer", "gridsort", 0)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvelplan", default=str(ROOT / "build" / "native" / "planner" / "KorvelPlan"))
    parser.add_argument("--machines", type=int, default=2000)
    parser.add_argument("--rows", type=int, default=200)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", type=Path, help="write the files and the page here and keep them")
    args = parser.parse_args()

    work = args.keep or Path(tempfile.mkdtemp(prefix="korvel-report-bench-"))
    fleet, page = work / "fleet", work / "report.html"
    try:
        if fleet.exists():
            shutil.rmtree(fleet)
        fleet.mkdir(parents=True)
        started = time.monotonic()
        write_fleet(fleet, args.machines, args.rows)
        print(f"{args.machines} result files of {args.rows} rows written in {time.monotonic() - started:.1f} s "
              f"({sum(f.stat().st_size for f in fleet.iterdir()) / 1e6:.1f} MB)")
        started = time.monotonic()
        run = subprocess.run([args.korvelplan, "report", "--html", str(page), str(fleet)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        took = time.monotonic() - started
        if run.returncode not in (0, 1):
            sys.exit(f"KorvelPlan ended with {run.returncode}: {run.stderr}")
        print(f"page: {page.stat().st_size / 1e6:.2f} MB ({page.stat().st_size / 1048576:.2f} MiB), "
              f"KorvelPlan report took {took:.1f} s; {run.stdout.splitlines()[0]}")

        loads, steps = [], {name: [] for name, _, _ in STEPS}
        with Chromium(width=1300, height=900) as browser:
            browser.set_script_timeout(120)
            for _ in range(args.runs):
                browser.get("about:blank")
                browser.get(page.as_uri())
                loads.append(browser.execute("""
                    var n = performance.getEntriesByType('navigation')[0], p = {};
                    performance.getEntriesByType('paint').forEach(function (e) { p[e.name] = e.startTime; });
                    return {paint: p['first-paint'], contentful: p['first-contentful-paint'],
                            ready: n.domContentLoadedEventEnd, load: n.loadEventEnd,
                            nodes: document.getElementsByTagName('*').length};"""))
                print(f"  load {loads[-1]['load']:.0f} ms", flush=True)
                for name, what, value in STEPS:
                    steps[name].append(browser.execute_async(MEASURE, what, value, timeout=300))
                    print(f"  {name}: {steps[name][-1]['layout']:.0f} ms", flush=True)
        best = min(loads, key=lambda l: l["load"])
        print(f"elements: {best['nodes']}")
        print(f"from navigation start (best of {args.runs}): first paint {best['paint']:.0f} ms, "
              f"first contentful paint {best['contentful']:.0f} ms, DOMContentLoaded {best['ready']:.0f} ms, "
              f"load {best['load']:.0f} ms")
        print("  every load: " + ", ".join(f"{l['load']:.0f}" for l in loads) + " ms")
        print(f"{'step':40} {'to layout':>10} {'to frame':>10} {'grid rows shown':>16}")
        for name, _, _ in STEPS:
            times = steps[name]
            layout = min(t["layout"] for t in times)
            frame = min(t["frame"] for t in times)
            print(f"{name:40} {layout:8.0f} ms {frame:7.0f} ms {times[0]['shown']:>16}")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
