#!/usr/bin/env bash
# Builds every preset and runs every test: native, native under ASan/UBSan, a bounded fuzzing
# run, and the Windows-side tests under Wine of the 64-bit build and of the 32-bit one we ship.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export CTEST_OUTPUT_ON_FAILURE=1
FUZZ_SECONDS=${KORVEL_FUZZ_SECONDS:-60}
status=0
step() { echo; echo "=== $*"; }

step "native: build and test"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native || status=1

step "native with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize || status=1

step "fuzzing for ${FUZZ_SECONDS}s (clang, libFuzzer, ASan, UBSan)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for target in build/fuzz/fuzz/*_fuzzer; do
  [ -x "$target" ] || continue
  corpus="build/fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=4096 -print_final_stats=0 "$corpus" fuzz/seeds 2>&1 | tail -n 3 || status=1
done

step "win64: build and test under Wine"
cmake --preset win64 >/dev/null
cmake --build --preset win64
ctest --preset win64 || status=1

step "release: a signed x64 release, checked, and the scenarios against its programs"
bash tests/release/signed_release.sh build/win64 || status=1
# Each Wine prefix holds about 1.3 GB of Wine's own DLLs. The 64-bit build's prefixes go before
# the 32-bit build makes its own, so a full run needs room for one build's prefixes at a time
# (the tests make them again when they are missing).
rm -rf build/win64/wineprefix* build/win64/scenario-prefix build/win64/scenarios-work build/release-test/wineprefix

step "win32: build and test the shipping programs under Wine, as WOW64 processes"
cmake --preset win32 >/dev/null
cmake --build --preset win32
if cmake/wine-run.sh --check-32bit; then
  ctest --preset win32 || status=1
else
  status=1
fi

step "summary"
if [ "$status" -eq 0 ]; then echo "all test steps passed"; else echo "some test steps FAILED"; fi
exit "$status"
