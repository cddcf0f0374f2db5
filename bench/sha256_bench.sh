#!/usr/bin/env bash
# StreamSHA256's throughput on one 256 MiB file, with the SHA extensions and without them
# (Sha256Way::Portable), against sha256sum and `openssl dgst -sha256` on the same file, and the
# ratios (targets on a 64-bit build: extensions 3.0 or more of sha256sum, portable 1.0 or more),
# each by wall time and by processor time (user and system, of the program or of the command): on
# a machine that other work shares, the second still compares.
# Then the same two ways built for 32 bits (the programs Korvel ships), where g++ -m32 can build.
#   bench/sha256_bench.sh [BUILD-DIR]  (default build/bench, made by: cmake --preset bench &&
#                                       cmake --build --preset bench --target sha256_bench)
#
# openssl: `openssl dgst -sha256` on the file does the program's whole work (open, read, digest)
# with OpenSSL's assembly, so it is the comparison; `openssl speed -evp sha256 -bytes 16384`
# follows as the digest alone, in memory, without a file: the ceiling of this processor.
#
# The 32-bit figure: sha256_rate.cpp built with g++ -m32 (gcc-multilib, scripts/setup.sh), the
# compiler and level of the shipped 32-bit build (i686, -O3), run natively in the processor's
# 32-bit mode. Here binfmt_misc hands i386 programs to qemu (setup.sh registers it for Wine), which
# would measure the emulator; its pattern wants the ELF header's ABI-version byte to be 0, which
# the kernel's own loader ignores, so the driver carries a 1 there and runs natively. It prints
# the processor's name from CPUID, and an emulator's name (qemu's "QEMU TCG CPU") voids the figure.
set -euo pipefail
build=${1:-build/bench}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/korvel-sha256-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
file=$work/random.bin
head -c $((256 * 1024 * 1024)) /dev/urandom > "$file"
echo "sha256sum: $(sha256sum "$file" | cut -d' ' -f1)"
# Other work on the machine takes time from every side: the figures of a busy machine vary.
echo "load average (1 min) before: $(cut -d' ' -f1 /proc/loadavg)"

KORVEL_SHA256_BENCH_FILE=$file "$build/bench/sha256_bench" --benchmark_format=json --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true |
python3 -c '
import json, sys
report = json.load(sys.stdin)
runs = {b["run_name"].split("/min_time")[0]: b for b in report["benchmarks"]
        if b.get("aggregate_name") == "median" and not b.get("error_occurred")}
size = 256  # MiB
# Wall time: what a user waits for. Processor time (user and system, of the program or of the
# command): what still compares where other work shares the machine.
def rates(name):
    if name not in runs: return None
    run = runs[name]
    cpu_ms = run.get("command_cpu_ms", run["cpu_time"])
    return run["bytes_per_second"] / 2**20, size / (cpu_ms / 1000)
rows = [("StreamSHA256, SHA extensions", rates("BM_StreamSHA256/ShaExtensions")),
        ("StreamSHA256, portable", rates("BM_StreamSHA256/Portable")),
        ("sha256sum", rates("BM_sha256sum")), ("openssl dgst -sha256", rates("BM_openssl_dgst"))]
print("%-30s %14s %14s" % ("MiB/s", "wall time", "processor time"))
for name, r in rows:
    print("%-30s %14s %14s" % ((name,) + (("%.0f" % r[0], "%.0f" % r[1]) if r else ("none", "none"))))
sha256sum, openssl = rows[2][1], rows[3][1]
for name, r in rows[:2]:
    if r:
        print("ratio %-15s %.2f (%.2f) of sha256sum, %.2f (%.2f) of openssl dgst: wall (processor) time"
              % (name.split(", ")[1] + ":", r[0] / sha256sum[0], r[1] / sha256sum[1], r[0] / openssl[0], r[1] / openssl[1]))
open(sys.argv[1], "w").write("%f %f\n" % sha256sum)
' "$work/sha256sum.rate"
read -r sum_wall sum_processor < "$work/sha256sum.rate"
# openssl speed prints, per block size, thousands of bytes per second.
speed=$(openssl speed -evp sha256 -bytes 16384 -seconds 3 2>/dev/null | awk 'tolower($1) ~ /^sha2?-?256$/ {print $NF}' | tr -d k)
if [ -n "$speed" ]; then
  python3 -c "print('openssl speed -evp sha256, 16 KiB blocks in memory: %.0f MiB/s' % ($speed * 1000 / 2**20))"
fi

echo "load average (1 min) after:  $(cut -d' ' -f1 /proc/loadavg)"
echo "32-bit (g++ -m32 -march=i686 -O3, run natively):"
driver=$work/sha256_rate32
if ! g++ -m32 -march=i686 -O3 -DNDEBUG -std=c++20 -static -I"$root" "$root/bench/sha256_rate.cpp" \
    "$root"/sysinfo/{sha256,sha256_engine,stream_reading,integer_text,errors}.cpp -o "$driver" 2>"$work/m32.log"; then
  echo "  not measured: g++ -m32 cannot build here (gcc-multilib missing?)"; exit 0
fi
printf '\001' | dd of="$driver" bs=1 seek=8 conv=notrunc status=none
"$driver" "$file" 3 > "$work/rate32.txt"
processor=$(sed -n 's/^processor //p' "$work/rate32.txt")
if [ "$(sed -n 's/^bits //p' "$work/rate32.txt")" != 32 ] || [[ $processor == *QEMU* ]]; then
  echo "  not measured: the driver ran under an emulator ($processor)"; exit 0
fi
echo "  on $processor:"
awk -v wall="$sum_wall" -v processor="$sum_processor" '$1 == "ShaExtensions" || $1 == "Portable" {
  if ($2 == "none") printf "  %-14s none (no SHA extensions)\n", $1
  else printf "  %-14s %.0f MiB/s wall, %.0f processor time: %.2f (%.2f) of the 64-bit sha256sum\n", $1, $2, $3, $2 / wall, $3 / processor
}' "$work/rate32.txt"
