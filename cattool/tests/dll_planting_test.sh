#!/usr/bin/env bash
# DLLs planted beside Ferrundel.exe under the names of system DLLs must not be loaded, even when
# Wine is asked to prefer native DLLs to its own for those names, and the report must still come.
#   dll_planting_test.sh WINE_RUN FERRUNDEL_EXE PLANTED_DLL NAIVE_LOADER SIGNED_EXE WORK_DIR
set -euo pipefail
wine_run=$1 ferrundel=$2 planted=$3 naive=$4 signed=$5 work=$6
# Libraries that Ferrundel, wintrust.dll and the DLLs these import load under Wine, at start-up
# or late (imagehlp.dll while an embedded signature is read), and others they might load.
names="version wintrust crypt32 userenv cryptbase bcrypt secur32 dbghelp imagehlp rsaenh uxtheme imm32 cryptnet cryptui"
rm -rf "$work"
mkdir -p "$work"
cp "$ferrundel" "$work/Ferrundel.exe"
cp "$naive" "$work/naive_loader.exe"
cp "$signed" "$work/signed.exe"
overrides=""
dlls=()
for name in $names; do
  cp "$planted" "$work/$name.dll"
  overrides="$overrides$name,"
  dlls+=("$name.dll")
done
export WINEDLLOVERRIDES="${overrides%,}=n,b;mscoree,mshtml="
cd "$work"

# Control: the ordinary search order picks up each planted DLL in this setting.
"$wine_run" ./naive_loader.exe "${dlls[@]}" || true
for name in $names; do
  if [ ! -f "planted-$name-loaded" ]; then
    echo "control failed: a plain LoadLibrary did not load the planted $name.dll, so this test could not see it" >&2
    exit 1
  fi
done
rm -f planted-*-loaded

# Wine names the folder as Z:\... in its trace, each backslash written twice.
folder="Z:${PWD//\//\\\\}\\\\"
failed=0
# run_case NAME RESULT_LINE ARGUMENTS...: Ferrundel's report must be the banner, RESULT_LINE and
# the empty line, and nothing may have been loaded from its folder.
run_case() {
  local name=$1 line=$2
  shift 2
  local status=0
  WINEDEBUG=+loaddll "$wine_run" ./Ferrundel.exe "$@" >"$name.out" 2>"$name.loaddll" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name: Ferrundel.exe $* ended with $status" >&2
    failed=1
  fi
  printf 'Ferrundel (c) 2026 Korvel-Projekt\r\n%s\r\n\r\n' "$line" >"$name.expected"
  if ! cmp -s "$name.expected" "$name.out"; then
    echo "$name: Ferrundel.exe $* did not report \"$line\"; it printed:" >&2
    od -c "$name.out" >&2
    failed=1
  fi
  for marker in planted-*-loaded; do
    if [ -e "$marker" ]; then
      echo "$name: a planted DLL was loaded: $marker" >&2
      rm -f "$marker"
      failed=1
    fi
  done
  if ! grep -Fiq "Loaded L\"${folder}Ferrundel.exe\"" "$name.loaddll"; then
    echo "$name: the trace does not show Ferrundel.exe loaded from $folder; it cannot show other loads from there" >&2
    failed=1
  fi
  if grep -Fi "Loaded L\"$folder" "$name.loaddll" | grep -Fiv "${folder}Ferrundel.exe\"" >&2; then
    echo "$name: Ferrundel.exe $* loaded the DLLs above from its own folder" >&2
    failed=1
  fi
  if ! grep -Eiq '(system32|syswow64)\\\\wintrust\.dll' "$name.loaddll"; then
    echo "$name: Ferrundel did not bind wintrust.dll from the system directory; the run proved nothing" >&2
    failed=1
  fi
}
# A file without a signature, one with an embedded signature (Wine 8 trusts any root), both read
# for their hash and looked up in the catalog database; and a catalog the database cannot take.
run_case unsigned '>> Datei ist NICHT Digital Signiert!' /verify Ferrundel.exe
run_case signed '>> Datei ist Digital Signiert' /verify signed.exe
run_case add '>> Fehlgeschlagen: missing.cat' /add missing.cat
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "planted DLLs ignored in every run; each report came, wintrust.dll bound from the system directory"
