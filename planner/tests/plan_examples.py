#!/usr/bin/env python3
"""KorvelPlan on the example packages as a build pipeline runs it: the example tree assembled as
it ships (with empty stand-ins for the installers the build makes), planned for every example
profile with --json; the document must parse and say what each kind of machine gets.

    plan_examples.py KORVELPLAN SOURCE_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def check(condition, message):
    if not condition:
        raise SystemExit(f"FAIL: {message}")


def main():
    korvelplan, source = sys.argv[1], sys.argv[2]
    examples = os.path.join(source, "examples")
    with tempfile.TemporaryDirectory(prefix="korvelplan-examples-") as work:
        tree = os.path.join(work, "tree")
        shutil.copytree(os.path.join(examples, "packages"), os.path.join(tree, "packages"))
        shutil.copytree(os.path.join(examples, "translation"), os.path.join(tree, "translation"))
        shutil.copy(os.path.join(examples, "Korvel.XML"), tree)
        for installer in ("runtime/runtime.msi", "tools/setup.exe", "viewer/setup.exe", "hotfix/setup.exe",
                          "legacy/setup.exe"):
            open(os.path.join(tree, "packages", installer), "wb").close()
        result = subprocess.run([korvelplan, "--json", "--profiles", os.path.join(examples, "profiles"), tree],
                                capture_output=True, timeout=120)
    check(result.returncode == 1, f"exit code {result.returncode} (the examples' priorities warn): {result.stderr!r}")
    document = json.loads(result.stdout.decode("utf-8"))
    check(document["schema"] == "korvelplan/1", "schema")
    plans = {plan["machine"]["release"]: plan for plan in document["plans"]}
    check(sorted(plans) == ["win10", "win7-sp1", "winxp-sp3"], f"plans for {sorted(plans)}")

    def ids(plan):
        return [row["id"] for row in plan["mainRows"] if row["checked"]]

    xp, win7, win10 = plans["winxp-sp3"], plans["win7-sp1"], plans["win10"]
    check(xp["machine"]["referenceVersion"] == "5.1.2600.5512" and not xp["machine"]["wow64"], "XP's machine")
    check(ids(xp) == ["runtime", "legacy", "tools", "viewer"], f"XP gets {ids(xp)}")
    check(ids(win10) == ["runtime", "tools", "viewer", "hotfix"], f"Windows 10 gets {ids(win10)}")
    # The runtime is installed on the Windows 7 machine already; the English translation applies.
    check(ids(win7) == ["tools", "viewer", "hotfix"], f"Windows 7 gets {ids(win7)}")
    check([row["group"] for row in win7["mainRows"]] == ["Tools", "Tools", "Updates"], "Windows 7's groups")
    reasons = {entry["file"].split("\\")[-2]: entry["reason"] for entry in win7["notOffered"]}
    check(reasons["runtime"].startswith("package check: file C:\\Program Files\\korvel example runtime\\runtime.txt exists"),
          f"the runtime's reason: {reasons}")
    check(win10["run"][0] == "msiexec.exe /i c:\\korvel\\packages\\runtime\\runtime.msi /qn", f"run {win10['run']}")
    check(win10["countdown"] == {"seconds": 10, "running": True}, f"countdown {win10['countdown']}")
    check(win10["settingsFile"] == "C:\\Korvel\\Korvel.XML", "settings file")
    told = [f["code"] for f in document["findings"] if f["severity"] != "information"]
    check(told == ["KP105"], f"findings {document['findings']}")
    # No example command says what its installer must be, which is information, one per command.
    unchecked = [f["file"].split("\\")[-2] for f in document["findings"] if f["code"] == "KP120"]
    check(sorted(unchecked) == ["hotfix", "legacy", "runtime", "tools", "tools", "viewer"],
          f"commands without integrity: {unchecked}")
    print("KorvelPlan's JSON on the example packages: as expected")


if __name__ == "__main__":
    main()
