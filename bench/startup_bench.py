#!/usr/bin/env python3
"""Whole-program start-up of Korvel under Wine against the unavoidable cost of reading its tree.

    bench/startup_bench.py [--arch x64|x86|both] [--runs N] [--sizes 500,5000] [--keep DIR]

Builds Korvel.exe, startup_reference.exe and startup_timer.exe in the win64 and/or win32 build
(configured as the test command does), generates package trees of each size, and times, best of
N runs each, in a Wine prefix of its own with the Wine server kept running between runs:

  reference  startup_reference.exe TREE: walks the tree and reads every package.xml, nothing else
  silent     Korvel.exe /silent on a tree whose installers are all missing: nothing to install,
             Korvel ends without a window
  window     Korvel.exe on a tree where one package in ten has its installer, the countdown
             disabled: from the start until the main window is visible (then it is ended)

and prints each time, Korvel's time divided by the reference's, and each figure's ratio between
the largest and the smallest size (10 for 10 times the packages means linear). The 32-bit build
runs under qemu's emulation here: its figures are reported, not held to the 64-bit targets.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "scenarios"))
from scenarios import WINE, WINESERVER, xvfb  # noqa: E402  (a private Xvfb, and Wine's programs)

FOLDERS = 50  # packages are spread over this many top folders, a group each


def package_xml(index, listed):
    """One realistic package: a variable, an os check, a file check, two commands of which only a
    listed package's first has its installer."""
    group = f"Gruppe {index % FOLDERS:02d}"
    return (f'<package id="pkg{index:05d}" priority="{50 + index % 7}" name="Paket {index:05d}" '
            f'group="{group}" desc="Beispielpaket {index} f\u00fcr den Start-up-Vergleich.">\n'
            f'\t<variable name="setup" value="%package%\\setup.exe"/>\n'
            f'\t<check type="os" condition=">=" value="5.1"/>\n'
            f'\t<check type="file" condition="exist" path="%windir%\\system32\\kernel32.dll"/>\n'
            f'\t<install>\n'
            f'\t\t<cmd path="%setup%" param="/quiet /norestart" name="Paket {index:05d} ({"" if listed else "nicht "}vorhanden)"/>\n'
            f'\t\t<cmd path="x64\\setup.exe" param="/quiet" arch="x64">\n'
            f'\t\t\t<check type="file" condition="<" value="2.0" path="%programfiles%\\Paket{index}\\tool.exe"/>\n'
            f'\t\t</cmd>\n'
            f'\t</install>\n'
            f'</package>\n')


def make_tree(root, count, with_installers):
    """count packages below root in FOLDERS top folders; each package folder holds its
    description, a readme and a data file, and (one in ten, with_installers) its installer."""
    if root.exists():
        shutil.rmtree(root)
    for index in range(count):
        folder = root / f"folder{index % FOLDERS:02d}" / f"package{index:05d}"
        folder.mkdir(parents=True)
        listed = with_installers and index % 10 == 0
        (folder / "package.xml").write_bytes(b"\xef\xbb\xbf" + package_xml(index, listed).encode("utf-8"))
        (folder / "readme.txt").write_text(f"Paket {index}\n")
        (folder / "data.cab").write_bytes(bytes(512))
        if listed:
            (folder / "setup.exe").write_bytes(b"MZ")
    (root / "Korvel.XML").write_text('<settings title="Start-up"><timer enabled="0" value="30"/></settings>\n')


def build(preset):
    subprocess.run(["cmake", "--preset", preset], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", preset, "--target", "Korvel", "startup_reference",
                    "startup_timer"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return ROOT / "build" / preset


class Prefix:
    """A Wine prefix of the benchmark's own, its server kept running so that every timed start
    finds it warm, as a second program started on Windows does."""

    def __init__(self, path, display):
        self.env = dict(os.environ, WINEPREFIX=str(path), WINEDEBUG="-all", DISPLAY=display,
                        WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="de_DE.UTF-8")
        subprocess.run([str(ROOT / "cmake" / "wine-run.sh"), "--init"], env=self.env, check=True)
        self.server = subprocess.Popen([WINESERVER, "-f", "-p"], env=self.env)
        # Wine's services start with the first program and stay: started here, they hold no pipe
        # of a timed run.
        subprocess.run([WINE, "cmd", "/c", "exit"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env)
        self.server.wait()

    def windows_path(self, path):
        return "Z:" + str(path).replace("/", "\\")

    def timed(self, timer, *args):
        """Milliseconds the timer measured for one run."""
        with tempfile.TemporaryFile("w+") as out:
            subprocess.run([WINE, self.windows_path(timer), *args], env=self.env, stdout=out,
                           stderr=subprocess.STDOUT, timeout=600)
            out.seek(0)
            text = out.read()
        for line in text.splitlines():
            if line.startswith("ms="):
                return float(line.split()[0][3:])
        raise RuntimeError(f"no time from {args}: {text}")


def best_interleaved(runs, measures):
    """The best time of each measure over runs rounds; each round runs every measure once, so
    that the machine's slower and faster moments fall on all of them alike."""
    times = {name: [] for name in measures}
    for _ in range(runs):
        for name, measure in measures.items():
            times[name].append(measure())
    return {name: min(values) for name, values in times.items()}


def bench_arch(arch, sizes, runs, work, display):
    preset = "win64" if arch == "x64" else "win32"
    tree_build = build(preset)
    korvel = tree_build / "installer" / "Korvel.exe"
    reference = tree_build / "bench" / "startup" / "startup_reference.exe"
    timer = tree_build / "bench" / "startup" / "startup_timer.exe"
    prefix = Prefix(work / f"prefix-{arch}", display)
    results = {}
    try:
        for size in sizes:
            silent_tree, window_tree = work / f"silent-{size}", work / f"window-{size}"
            make_tree(silent_tree, size, with_installers=False)
            make_tree(window_tree, size, with_installers=True)
            for tree in (silent_tree, window_tree):
                shutil.copy(korvel, tree / "Korvel.exe")
            w = prefix.windows_path
            measures = {
                "reference": lambda: prefix.timed(timer, "exit", w(reference), w(silent_tree)),
                "silent": lambda: prefix.timed(timer, "exit", w(silent_tree / "Korvel.exe"), "/silent"),
                "window": lambda: prefix.timed(timer, "window", "TfrmGUI", w(window_tree / "Korvel.exe")),
            }
            results[size] = best_interleaved(runs, measures)
    finally:
        prefix.close()
    return results


def report(arch, results):
    print(f"\n{arch} build, best of the runs, in milliseconds")
    print(f"{'packages':>9} {'reference':>10} {'silent':>9} {'window':>9} {'silent/ref':>11} {'window/ref':>11}")
    for size, r in results.items():
        print(f"{size:>9} {r['reference']:>10.0f} {r['silent']:>9.0f} {r['window']:>9.0f} "
              f"{r['silent'] / r['reference']:>11.2f} {r['window'] / r['reference']:>11.2f}")
    sizes = sorted(results)
    if len(sizes) > 1:
        small, large = results[sizes[0]], results[sizes[-1]]
        print(f"{sizes[-1]}/{sizes[0]}: " + ", ".join(f"{k} {large[k] / small[k]:.2f}" for k in large))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--arch", choices=["x64", "x86", "both"], default="both")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="500,5000")
    parser.add_argument("--keep", help="work folder to use and keep (default: a temporary one)")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    work = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="korvel-startup-"))
    work.mkdir(parents=True, exist_ok=True)
    try:
        with xvfb() as display:
            for arch in (["x64", "x86"] if args.arch == "both" else [args.arch]):
                report(arch, bench_arch(arch, sizes, args.runs, work, display))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
