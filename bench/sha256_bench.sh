#!/usr/bin/env bash
# StreamSHA256's throughput on one 256 MiB file, with the SHA extensions and without them
# (Sha256Way::Portable), against sha256sum and `openssl dgst -sha256` on the same file, and the
# ratios (targets on a 64-bit build: extensions 3.0 or more of sha256sum, portable 1.0 or more).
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
runs = {b["run_name"].split("/min_time")[0]: b for b in json.load(sys.stdin)["benchmarks"]
        if b.get("aggregate_name") == "median" and not b.get("error_occurred")}
mib = lambda name: runs[name]["bytes_per_second"] / 2**20 if name in runs else None
ext, portable = mib("BM_StreamSHA256/ShaExtensions"), mib("BM_StreamSHA256/Portable")
sha256sum, openssl = mib("BM_sha256sum"), mib("BM_openssl_dgst")
print("StreamSHA256, SHA extensions: " + ("%.0f MiB/s" % ext if ext else "none (no SHA extensions)"))
print("StreamSHA256, portable:       %.0f MiB/s" % portable)
print("sha256sum:                    %.0f MiB/s" % sha256sum)
print("openssl dgst -sha256:         %.0f MiB/s" % openssl)
for name, ours in (("SHA extensions", ext), ("portable", portable)):
    if ours:
        print("ratio %-15s %.2f of sha256sum, %.2f of openssl dgst" % (name + ":", ours / sha256sum, ours / openssl))
open(sys.argv[1], "w").write("%f" % sha256sum)
' "$work/sha256sum.rate"
sum_rate=$(cat "$work/sha256sum.rate")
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
awk -v sum="$sum_rate" '$1 == "ShaExtensions" || $1 == "Portable" {
  if ($2 == "none") printf "  %-14s none (no SHA extensions)\n", $1
  else printf "  %-14s %.0f MiB/s, %.2f of sha256sum (64-bit)\n", $1, $2, $2 / sum }' "$work/rate32.txt"
