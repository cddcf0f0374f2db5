#!/usr/bin/env python3
"""KorvelPlan on the example packages as a build pipeline runs it: the example tree assembled as
it ships (with empty stand-ins for the installers the build makes), planned for every example
profile with --json; the document must parse and say what each kind of machine gets. Then the
installers' hashes rolled forward as a package author does when a vendor ships a new installer:
the lint names the stale sha256, `hash` gives the new one, and with it the lint is content.

    plan_examples.py KORVELPLAN SOURCE_DIR
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile


def check(condition, message):
    if not condition:
        raise SystemExit(f"FAIL: {message}")


def run(*arguments):
    return subprocess.run(list(arguments), capture_output=True, timeout=120)


def findings(korvelplan, tree):
    """The exit code of a lint of tree, and the (code, message) of each finding."""
    result = run(korvelplan, "--json", "--lint-only", tree)
    return result.returncode, [(f["code"], f["message"]) for f in json.loads(result.stdout.decode("utf-8"))["findings"]]


def roll_hashes_forward(korvelplan, tree):
    package = os.path.join(tree, "packages", "hotfix", "package.xml")
    installer = os.path.join(tree, "packages", "hotfix", "setup.exe")
    with open(package, "rb") as f:
        markup = f.read()
    old = hashlib.sha256(b"").hexdigest()
    cmd = b'<cmd path="%app%\\packages\\hotfix\\setup.exe"'
    check(markup.count(cmd) == 1, "the hotfix's command")
    with open(package, "wb") as f:
        f.write(markup.replace(cmd, b'<cmd sha256="' + old.encode() + b'" path="%app%\\packages\\hotfix\\setup.exe"'))
    code, found = findings(korvelplan, tree)
    check(code == 1 and "KP118" not in [c for c, _ in found], f"the hotfix's own digest: {code} {found}")

    # The vendor's new installer: the lint names the digest written and the file's.
    with open(installer, "wb") as f:
        f.write(b"MZ the vendor's new installer")
    new = hashlib.sha256(b"MZ the vendor's new installer").hexdigest()
    code, found = findings(korvelplan, tree)
    stale = [message for c, message in found if c == "KP118"]
    check(code == 2 and len(stale) == 1 and old in stale[0] and new in stale[0], f"the stale digest: {code} {found}")

    result = run(korvelplan, "hash", tree)
    check(result.returncode == 0, f"hash ended with {result.returncode}: {result.stderr!r}")
    lines = result.stdout.decode("utf-8").splitlines()
    check(len(lines) == 6 and all(f'sha256="{old}"' in line for line in lines if "hotfix" not in line),
          f"hash printed {lines}")
    hotfix = [line for line in lines if "\\hotfix\\package.xml, command 1 " in line]
    check(len(hotfix) == 1, f"hash printed {lines}")
    written = hotfix[0].split("): ", 1)[1]
    check(written == f'sha256="{new}"', f"the hotfix's line {hotfix[0]!r}")
    with open(package, "wb") as f:
        f.write(markup.replace(cmd, b"<cmd " + written.encode() + b' path="%app%\\packages\\hotfix\\setup.exe"'))
    code, found = findings(korvelplan, tree)
    check(code == 1 and "KP118" not in [c for c, _ in found], f"after the new digest: {code} {found}")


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
        result = run(korvelplan, "--json", "--profiles", os.path.join(examples, "profiles"), tree)
        roll_hashes_forward(korvelplan, tree)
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
