#!/usr/bin/env bash
# Builds every preset and runs every test: native, native under ASan/UBSan, a bounded fuzzing
# run, and the Windows-side tests under Wine of the 64-bit build and of the 32-bit one we ship.
# Every compiler runs through ccache (the README says how to read and clear it); at the end the
# time of each step is printed, so a slow one shows at once.
set -euo pipefail
cd "$(dirname "$0")/.."

export CTEST_OUTPUT_ON_FAILURE=1
FUZZ_SECONDS=${KORVEL_FUZZ_SECONDS:-60}
status=0
step_names=()
step_seconds=()
step_started=
step_name=
# step NAME: ends the step before (its time is kept) and starts NAME.
step() {
  local now
  now=$(date +%s)
  if [ -n "$step_name" ]; then
    step_names+=("$step_name")
    step_seconds+=($((now - step_started)))
  fi
  step_name=$*
  step_started=$now
  [ -n "$step_name" ] || return 0
  echo
  echo "=== $*"
}

step "setup"
bash scripts/setup.sh
ccache --zero-stats >/dev/null 2>&1 || true

# The 32-bit tests run one at a time (see the README), about a quarter of an hour under the
# emulator, mostly on one core: so they run beside the other steps, which use the other core,
# from as soon as their build is there. Their output comes at the end, in one piece.
step "win32: build"
cmake --preset win32 >/dev/null
cmake --build --preset win32
win32_log=build/win32-tests.log
rm -f "$win32_log" build/win32-tests.status
(
  started=$(date +%s)
  if cmake/wine-run.sh --check-32bit >"$win32_log" 2>&1; then
    ctest --preset win32 >>"$win32_log" 2>&1 && code=0 || code=1
  else
    code=1
  fi
  echo "$code $(($(date +%s) - started))" > build/win32-tests.status
) &
win32_lane=$!
# A step that fails ends the script: the lane ends with it.
stop_lane() {
  local pid
  for pid in $(pgrep -P "$1" 2>/dev/null); do stop_lane "$pid"; done
  kill "$1" 2>/dev/null || true
}
trap 'stop_lane "$win32_lane"' EXIT

step "native: build"
cmake --preset native >/dev/null
cmake --build --preset native
step "native: tests"
ctest --preset native || status=1

step "sanitize: build (ASan, UBSan)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
step "sanitize: tests"
ctest --preset sanitize || status=1

step "fuzz: build (clang, libFuzzer, ASan, UBSan)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
step "fuzz: ${FUZZ_SECONDS}s per target"
# Runs one target on its corpus and prints one line: its name, its runs and its runs per second
# (over the whole time it ran, start-up included). Its output goes to build/fuzz/<name>.log; when
# it fails (a crash, a leak, too much memory), that output is shown without the progress lines
# and the function fails.
fuzz_target() {
  local target=$1 name corpus log start elapsed_ms runs
  name=$(basename "$target")
  corpus="build/fuzz/corpus/$name"
  log="build/fuzz/$name.log"
  mkdir -p "$corpus"
  start=$(date +%s%N)
  if ! "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="build/fuzz/$name-" "$corpus" fuzz/seeds >"$log" 2>&1; then
    grep -Ev '^#[0-9]+[[:space:]]' "$log" || true
    echo "$name: FAILED (whole output in $log)"
    return 1
  fi
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log")
  if [ -z "$runs" ] || [ "$elapsed_ms" -le 0 ]; then
    echo "$name: no run count in its output ($log)"
    return 1
  fi
  echo "$name: $runs runs, $(( runs * 1000 / elapsed_ms )) runs/s"
}
for target in build/fuzz/fuzz/*_fuzzer; do
  [ -x "$target" ] || continue
  fuzz_target "$target" || status=1
done

step "win64: build"
cmake --preset win64 >/dev/null
cmake --build --preset win64
step "win64: tests under Wine"
ctest --preset win64 || status=1

step "release: a signed x64 release, checked, and the scenarios against its programs"
bash tests/release/signed_release.sh build/win64 || status=1

step "win32: tests under Wine, as WOW64 processes (the rest of their time beside the other steps)"
wait "$win32_lane" || true
trap - EXIT
cat "$win32_log"
read -r win32_code win32_seconds < build/win32-tests.status || { win32_code=1; win32_seconds=0; }
[ "$win32_code" -eq 0 ] || status=1
step ""

echo
echo "=== time per step"
total=0
for i in "${!step_names[@]}"; do
  printf '%6d s  %s\n' "${step_seconds[$i]}" "${step_names[$i]}"
  total=$((total + step_seconds[i]))
done
printf '%6d s  in all (%d min)\n' "$total" $((total / 60))
printf 'the win32 tests took %d s, beside the steps after their build\n' "${win32_seconds:-0}"
echo "compiler cache: $(ccache --print-stats 2>/dev/null | awk -F'\t' '
  $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
  $1 == "cache_miss" { misses += $2 }
  END { if (hits + misses) printf "%d hits, %d misses (%.0f%%)", hits, misses, 100 * hits / (hits + misses); else print "not used" }')"
echo
if [ "$status" -eq 0 ]; then echo "all test steps passed"; else echo "some test steps FAILED"; fi
exit "$status"
