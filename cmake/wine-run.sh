#!/usr/bin/env bash
# Runs a Windows program under Wine: the cross-compiling emulator of the win64 and win32 builds.
#   wine-run.sh --init            create the prefix named by WINEPREFIX (idempotent)
#   wine-run.sh --check-32bit     fail with a message unless this machine runs 32-bit programs
#   wine-run.sh PROGRAM [ARGS...] run PROGRAM in that prefix
# Every prefix is a 64-bit one. The 64-bit loader starts a 32-bit program through Wine's 32-bit
# loader, as a WOW64 process (file-system redirection included, as on 64-bit Windows); that
# loader is a 32-bit Linux program, which runs here under qemu-i386's user-mode emulation
# (scripts/setup.sh installs it and registers it with binfmt_misc).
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
: "${WINEPREFIX:?WINEPREFIX must name the prefix}"
export WINEPREFIX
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

init_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1 || true
    no_crash_debugger
    /usr/lib/wine/wineserver -w || true
  fi
}

if [ "${1:-}" = "--init" ]; then
  init_prefix
  if [ ! -e "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    # Made before this machine could run 32-bit programs: let Wine add its 32-bit side.
    rm -f "$WINEPREFIX/.update-timestamp"
    "$WINE" wineboot -u >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w || true
  fi
  test -f "$WINEPREFIX/system.reg"
  exit 0
fi
init_prefix
exec "$WINE" "$@"
