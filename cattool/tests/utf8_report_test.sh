#!/usr/bin/env bash
# Where the ANSI code page is UTF-8 (Windows' "Use Unicode UTF-8 for worldwide language support"),
# Ferrundel's report comes in UTF-8, with a path that no other ANSI code page could show.
#   utf8_report_test.sh WINE_RUN FERRUNDEL_EXE WORK_DIR
# Wine takes the ANSI code page from the Unix locale, not from the registry's ACP value; under a
# locale that Windows gives no ANSI code page of its own, Hindi (hi_IN) for one, it is UTF-8. The
# locale is compiled into the work folder, so the machine needs only its source (Debian's locales).
set -euo pipefail
wine_run=$1 ferrundel=$2 work=$3
rm -rf "$work"
mkdir -p "$work/locale"
localedef -i hi_IN -f UTF-8 "$work/locale/hi_IN.UTF-8" >"$work/localedef.txt" 2>&1 || true
if [ ! -f "$work/locale/hi_IN.UTF-8/LC_CTYPE" ]; then
  echo "could not compile the locale hi_IN.UTF-8 (localedef, Debian's locales package):" >&2
  cat "$work/localedef.txt" >&2
  exit 1
fi
export LOCPATH="$work/locale" LC_ALL=hi_IN.UTF-8
cp "$ferrundel" "$work/Ferrundel.exe"
cd "$work"

# a umlaut, a CJK character and one outside the Basic Multilingual Plane
path='C:\Kataloge\ä中😀.cat'
status=0
"$wine_run" ./Ferrundel.exe /add "$path" >output.txt 2>wine.txt || status=$?
printf 'Ferrundel (c) 2026 Korvel-Projekt\r\n>> Fehlgeschlagen: %s\r\n\r\n' "$path" >expected.txt
if [ "$status" -ne 0 ]; then
  echo "Ferrundel.exe /add ended with $status" >&2
  cat wine.txt >&2
  exit 1
fi
if ! cmp -s expected.txt output.txt; then
  echo "Ferrundel's report is not the expected UTF-8 (was the ANSI code page UTF-8?); expected:" >&2
  od -c expected.txt >&2
  echo "printed:" >&2
  od -c output.txt >&2
  exit 1
fi
echo "the report came in UTF-8"
