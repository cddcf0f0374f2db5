#!/usr/bin/env bash
# Runs a Windows program under Wine: the cross-compiling emulator of the win64 and win32 builds.
#   wine-run.sh --init            create the prefix named by WINEPREFIX (idempotent)
#   wine-run.sh --template        create the template named by KORVEL_WINE_TEMPLATE (idempotent)
#   wine-run.sh --check-32bit     fail with a message unless this machine runs 32-bit programs
#   wine-run.sh PROGRAM [ARGS...] run PROGRAM in that prefix
# Every prefix is a 64-bit one. The 64-bit loader starts a 32-bit program through Wine's 32-bit
# loader, as a WOW64 process (file-system redirection included, as on 64-bit Windows); that
# loader is a 32-bit Linux program, which runs here under qemu-i386's user-mode emulation
# (scripts/setup.sh installs it and registers it with binfmt_misc).
#
# Booting a prefix takes Wine half a minute or more (most of it starting the 32-bit side under the
# emulator); copying one takes seconds. So when KORVEL_WINE_TEMPLATE names a folder, that folder is
# booted once, the first time a prefix is asked for, and every prefix is a copy of it. The build
# trees set it for their tests (cmake/KorvelBuild.cmake): one boot per build and run.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ "${1:-}" = "--check-32bit" ]; then
  if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo "This machine cannot run the 32-bit Windows programs: Wine's 32-bit loader (wine32:i386) is" >&2
    echo "missing, or 32-bit Linux programs do not execute (qemu-i386 not registered with binfmt_misc)." >&2
    echo "Run scripts/setup.sh as root; the registration must be renewed after every restart." >&2
    exit 1
  fi
  exit 0
fi
WINE=/usr/lib/wine/wine64

# A program that crashes ends at once instead of waiting in Wine's debugger: no debugger in either
# registry view (a 32-bit program reads the 32-bit one).
no_crash_debugger() {
  local view
  for view in 64 32; do
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' \
      /f /reg:$view >/dev/null 2>&1 || true
  done
}

# Tests draw on Xvfb, where no window manager runs. Wine treats ordinary top-level windows as
# managed by one, and waits up to two seconds, each time such a window is hidden or destroyed, for
# the window manager to confirm it: most of a window test's time. Unmanaged, Wine draws the frames
# itself and waits for nobody.
no_window_manager() {
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
}

# boot_prefix DIR: a new prefix in DIR, with Wine's 32-bit side when this machine runs 32-bit
# programs (a prefix booted before it could, gets it now).
boot_prefix() {
  local WINEPREFIX=$1
  export WINEPREFIX
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1 || true
    no_crash_debugger
    no_window_manager
    /usr/lib/wine/wineserver -w || true
  fi
  if [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    rm -f "$WINEPREFIX/.update-timestamp"
    "$WINE" wineboot -u >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w || true
  fi
  test -f "$WINEPREFIX/system.reg"
}

# make_template: boots KORVEL_WINE_TEMPLATE once; parallel callers wait for the first.
make_template() {
  (
    flock 9
    # A template without its mark is one whose boot was cut off.
    [ -f "$KORVEL_WINE_TEMPLATE/.korvel-template" ] || rm -rf "$KORVEL_WINE_TEMPLATE"
    boot_prefix "$KORVEL_WINE_TEMPLATE"
    touch "$KORVEL_WINE_TEMPLATE/.korvel-template"
  ) 9>"$KORVEL_WINE_TEMPLATE.lock"
}

# copy_prefix FROM TO: a prefix of its own in TO. Wine's DLLs and programs, 1.3 GB of the prefix,
# are hard links to FROM's: Wine only reads them, and a test writes new files, never into one of
# them. Everything else (the registry, the configuration files, 30 MB) is copied, and is never
# linked, so that copies made at the same time never see a file of the template change.
copy_prefix() {
  local to pe=(\( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.ocx'
    -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.vxd'
    -o -iname '*.com' -o -iname '*.nls' \))
  rm -rf "$2"
  mkdir -p "$2"
  to=$(cd "$2" && pwd)
  (cd "$1" && find . ! -type f -print0 -o ! "${pe[@]}" -print0 | tar --null --no-recursion -T - -cf -) |
    tar -C "$to" -xf -
  (cd "$1" && find . -type f "${pe[@]}" -print0 | xargs -0 -r cp -l --parents -t "$to")
}

init_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  if [ -n "${KORVEL_WINE_TEMPLATE:-}" ]; then
    make_template
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    copy_prefix "$KORVEL_WINE_TEMPLATE" "$WINEPREFIX.copying"
    rm -f "$WINEPREFIX.copying/.korvel-template"
    mv "$WINEPREFIX.copying" "$WINEPREFIX"
  else
    boot_prefix "$WINEPREFIX"
  fi
}

if [ "${1:-}" = "--template" ]; then
  : "${KORVEL_WINE_TEMPLATE:?KORVEL_WINE_TEMPLATE must name the template}"
  make_template
  exit 0
fi
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEPREFIX
if [ "${1:-}" = "--init" ]; then
  init_prefix
  boot_prefix "$WINEPREFIX"
  exit 0
fi
init_prefix
exec "$WINE" "$@"
