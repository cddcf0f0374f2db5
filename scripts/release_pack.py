#!/usr/bin/env python3
"""The release's packing steps, called by scripts/release.sh.

    release_pack.py stage --build DIR --version V --source DIR --out DIR --strip TOOL
        lays out one architecture's release folder: the three programs, stripped, README.txt (the README's
        parts for admins and package authors, with CRLF line ends for Windows editors), the
        screenshot it shows, and examples/ (packages, settings, translations, profiles, deployment
        examples) with the stand-in installer of the example packages.
    release_pack.py zip --epoch SECONDS FOLDER ARCHIVE
        packs FOLDER into ARCHIVE under its own name: entries in name order, every time set to
        SECONDS (UTC, at least 1980-01-01), the same attributes on every system, so that the same
        folder gives the same bytes.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

PROGRAMS = {"Korvel.exe": "installer", "Ferrundel.exe": "cattool", "KorvelPlan.exe": "planner"}
# The example packages whose installer is the stand-in setup.exe. The runtime package's Windows
# Installer package is left out: wixl writes a new package code and time into every build of it.
STAND_IN_PACKAGES = ["hotfix", "legacy", "tools", "viewer"]
EXAMPLE_FOLDERS = ["packages", "translation", "profiles", "deploy"]
# The README from this heading on is for developers of Korvel.
DEVELOPER_PART = "## Building and testing"
IMAGE = "docs/images/main-window.png"


def strip(tool, path):
    """Strips the program's symbols. strip stamps the PE header with the time and a new checksum;
    both go back to 0, as the linker leaves them with --no-insert-timestamp (Windows does not
    check the checksum of a program, and a signature leaves it out)."""
    subprocess.run([tool, path], check=True)
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        header = int.from_bytes(data[0x3C:0x40], "little")
        if data[header:header + 4] != b"PE\0\0":
            raise ValueError(f"{path} is no PE file")
        data[header + 8:header + 12] = bytes(4)  # TimeDateStamp
        data[header + 24 + 64:header + 24 + 68] = bytes(4)  # CheckSum of the optional header
        f.seek(0)
        f.write(data)


def user_readme(source, version):
    """The README without its developer parts: the set-up commands at its top and everything from
    "Building and testing" on; headed by the version."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        text = f.read()
    text = text.split(DEVELOPER_PART)[0].rstrip() + "\n"
    lines = text.split("\n")
    title, rest = lines[0], "\n".join(lines[1:]).lstrip("\n")
    if rest.startswith("```"):
        rest = rest.split("```", 2)[2].lstrip("\n")
    return f"{title} {version}\n\n{rest}"


def stage(args):
    out = args.out
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(out)
    for name, folder in PROGRAMS.items():
        shutil.copyfile(os.path.join(args.build, folder, name), os.path.join(out, name))
        strip(args.strip, os.path.join(out, name))
    with open(os.path.join(out, "README.txt"), "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(user_readme(args.source, args.version))
    os.makedirs(os.path.join(out, os.path.dirname(IMAGE)))
    shutil.copyfile(os.path.join(args.source, IMAGE), os.path.join(out, IMAGE))
    examples = os.path.join(out, "examples")
    for folder in EXAMPLE_FOLDERS:
        shutil.copytree(os.path.join(args.source, "examples", folder), os.path.join(examples, folder),
                        ignore=shutil.ignore_patterns("__pycache__"))
    shutil.copyfile(os.path.join(args.source, "examples", "Korvel.XML"), os.path.join(examples, "Korvel.XML"))
    setup = os.path.join(args.build, "examples", "example_setup.exe")
    for package in STAND_IN_PACKAGES:
        copy = os.path.join(examples, "packages", package, "setup.exe")
        shutil.copyfile(setup, copy)
        strip(args.strip, copy)


def pack(args):
    folder = os.path.normpath(args.folder)
    top = os.path.basename(folder)
    stamp = time.gmtime(max(args.epoch, 315532800))[:6]  # the format starts in 1980
    names = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        names += [os.path.join(root, name) for name in files]
    with zipfile.ZipFile(args.archive, "w") as archive:
        for path in sorted(names, key=lambda p: os.path.relpath(p, folder).replace(os.sep, "/")):
            entry = zipfile.ZipInfo(top + "/" + os.path.relpath(path, folder).replace(os.sep, "/"), stamp)
            entry.create_system = 0  # MS-DOS: no Unix owner or mode in the entry
            entry.external_attr = 0x20  # the archive attribute, as Windows sets it
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    s = commands.add_parser("stage")
    s.add_argument("--build", required=True)
    s.add_argument("--version", required=True)
    s.add_argument("--source", required=True)
    s.add_argument("--out", required=True)
    s.add_argument("--strip", required=True, help="the toolchain's strip")
    z = commands.add_parser("zip")
    z.add_argument("--epoch", type=int, required=True)
    z.add_argument("folder")
    z.add_argument("archive")
    args = parser.parse_args()
    stage(args) if args.command == "stage" else pack(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
