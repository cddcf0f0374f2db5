#!/usr/bin/env python3
"""Checks that the code's includes follow its layers.

Every folder below is a layer (one library) and may include only its own files and those of the
folders it lists. Includes name files from the repository root and must name a file that
exists. Portable layers include no Windows header. Tests, benchmarks and fuzz targets are free
to include what they test.

    check_layers.py SOURCE_DIR
prints one line per broken rule and ends with 1 when there is any, else with 0.
"""
import os
import re
import sys

BELOW_WINDOW = ["installer/window/model", "installer/window/run", "installer/window/layout", "installer/texts"]
LAYERS = {
    "installer": None,  # the programs' entry point: anything
    "installer/startup/win32": ["installer/startup", "installer/window/win32", *BELOW_WINDOW, "xml",
                                "sysinfo/win32", "sysinfo"],
    "installer/startup": ["installer/window/model", "installer/window/run", "installer/texts", "xml", "sysinfo"],
    "installer/result": ["installer/startup", "installer/window/model", "installer/window/run", "installer/texts",
                         "sysinfo"],
    "installer/window/win32": [*BELOW_WINDOW, "sysinfo/win32", "sysinfo"],
    "installer/window/run": ["installer/window/model", "installer/texts", "sysinfo"],
    "installer/window/model": ["installer/texts", "sysinfo"],
    "installer/window/layout": [],
    "installer/texts": [],
    "xml": ["sysinfo"],
    "sysinfo/win32": ["sysinfo"],
    "sysinfo/fake": ["sysinfo"],
    "sysinfo": [],
    "cattool": [],
    "planner": None,  # KorvelPlan's entry point: anything
    "planner/cli": ["planner/plan", "planner/lint", "planner/profile", "planner/report", "sysinfo"],
    "planner/plan": ["planner/lint", "planner/profile", "installer/startup", "installer/window/model", "installer/window/run",
                     "installer/texts", "xml", "sysinfo"],
    "planner/lint": ["installer/startup", "xml", "sysinfo"],
    "planner/profile": ["sysinfo/fake", "xml", "sysinfo"],
    "planner/report": ["sysinfo"],
    "planner/win32": ["sysinfo/win32", "sysinfo"],
}
# Single headers a layer may include beyond its layers. Ferrundel links one Korvel library, the
# trust check on the system directory's libraries (korvel_trust_win32): it may include that
# library's headers and inline ones, nothing whose code lives elsewhere.
SHARED_HEADERS = {"cattool": {"sysinfo/number_text.h", "sysinfo/win32/trust_library_win32.h"}}
# Layers that run on every platform: no Windows header, no file of a win32/ folder.
PORTABLE = {"installer/startup", "installer/result", "installer/window/run", "installer/window/model", "installer/window/layout",
            "installer/texts", "xml",
            "sysinfo/fake", "sysinfo",
            "planner/cli", "planner/plan", "planner/lint", "planner/profile", "planner/report"}
WINDOWS_HEADERS = {"windows.h", "commctrl.h", "richedit.h", "shellapi.h", "shlobj.h", "wintrust.h", "mscat.h",
                   "softpub.h", "winver.h", "winternl.h", "objbase.h", "shobjidl.h"}
UNCHECKED = ("tests/", "bench/", "fuzz/", "examples/", "build/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    folder = os.path.dirname(path)
    while folder and folder not in LAYERS:
        folder = os.path.dirname(folder)
    return folder or None


def main():
    root = sys.argv[1]
    faults = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and not (rel_dir == "." and d == "build"))
        for name in sorted(filenames):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = os.path.normpath(os.path.join(rel_dir, name))
            if path.startswith(UNCHECKED) or "/tests/" in path:
                continue
            layer = layer_of(path)
            if layer is None:
                continue
            with open(os.path.join(root, path), encoding="utf-8") as f:
                text = f.read()
            for kind, target in INCLUDE.findall(text):
                if kind == "<":
                    if layer in PORTABLE and target.lower() in WINDOWS_HEADERS:
                        faults.append(f"{path}: a portable layer includes <{target}>")
                    continue
                if not os.path.isfile(os.path.join(root, target)):
                    faults.append(f'{path}: "{target}" names no file from the repository root')
                    continue
                allowed = LAYERS[layer]
                target_layer = layer_of(target)
                if allowed is None or target_layer == layer or target_layer in allowed:
                    continue
                if target in SHARED_HEADERS.get(layer, ()):
                    continue
                faults.append(f'{path}: layer {layer} may not include "{target}" (layer {target_layer})')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
