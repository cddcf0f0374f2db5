#!/usr/bin/env bash
# Builds xml_bench (bench preset) and runs it RUNS times in a row (default 3), then prints, for
# every measure and input, each run's median ratio and the largest difference between the runs
# relative to the smallest: a figure to quote should agree within 10% from one run to the next.
#   bench/xml_bench.sh [RUNS] [XML_BENCH OPTIONS...]    (e.g. bench/xml_bench.sh 3 --rounds 41)
set -euo pipefail
runs=${1:-3}
shift || true
cd "$(dirname "$0")/.."
cmake --preset bench > /dev/null
cmake --build --preset bench -j2 --target xml_bench > /dev/null
work=$(mktemp -d /tmp/korvel-xml-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Other work on the machine takes time from every side: the figures of a busy machine vary.
echo "load average (1 min) before: $(cut -d' ' -f1 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  echo "== run $run of $runs"
  build/bench/bench/xml_bench "$@" | tee "$work/run$run.txt"
done
echo "load average (1 min) after:  $(cut -d' ' -f1 /proc/loadavg)"
echo
echo "Median ratio of each run, and the largest difference between the runs:"
# Every table starts with a line "measure ..." that names the ratio's column.
awk '
  FNR == 1 { run++ }
  $1 == "measure" { for (i = 1; i <= NF; i++) if ($i == "ratio") column = i; next }
  column && ($1 == "parse" || $1 == "parse+free" || $1 == "write") {
    key = $1 " " $2
    if (!(key in seen)) { seen[key] = 1; order[++rows] = key }
    ratio[key, run] = $column + 0
  }
  END {
    printf "%-11s %-20s", "measure", "input"
    for (r = 1; r <= run; r++) printf " %7s", "run " r
    printf "  difference\n"
    for (k = 1; k <= rows; k++) {
      key = order[k]; split(key, name, " ")
      low = high = ratio[key, 1]
      printf "%-11s %-20s", name[1], name[2]
      for (r = 1; r <= run; r++) {
        printf " %7.2f", ratio[key, r]
        if (ratio[key, r] < low) low = ratio[key, r]
        if (ratio[key, r] > high) high = ratio[key, r]
      }
      difference = (high - low) / low * 100
      printf "  %9.1f%%%s\n", difference, (difference > 10 ? "  over 10%" : "")
    }
  }' $(seq -f "$work/run%g.txt" 1 "$runs")
