// StreamSHA256 on a real file, with the SHA extensions and without them (Sha256Way::Portable),
// against sha256sum and `openssl dgst -sha256` on the same file.
//
// The file comes from KORVEL_SHA256_BENCH_FILE (sha256_bench.sh makes a 256 MiB one) and is read
// through a ReadStream of real reads (bench/posix_files.h), opened anew for each digest as a file
// check opens it; it is read once before timing so every side reads from the page cache.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/file_bench.h"
#include "sysinfo/errors.h"
#include "sysinfo/sha256.h"

namespace {

constexpr const char* kFileVariable = "KORVEL_SHA256_BENCH_FILE";

void BM_StreamSHA256(benchmark::State& state, Sha256Way way) {
  const std::string path = BenchFileOrSkip(state, kFileVariable);
  if (path.empty()) return;
  if (way == Sha256Way::ShaExtensions && !Sha256ExtensionsAvailable()) {
    state.SkipWithError("this processor has no SHA extensions");
    return;
  }
  const std::u16string widePath = FromUtf8(path);
  const auto digestFile = [&] { return Sha256Hex(StreamSHA256(*OpenPosixFile(widePath), way)); };
  std::u16string digest = digestFile();  // warms the page cache
  for (auto _ : state) {
    digest = digestFile();
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.SetLabel(ToUtf8(digest));
}
BENCHMARK_CAPTURE(BM_StreamSHA256, ShaExtensions, Sha256Way::ShaExtensions)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(BM_StreamSHA256, Portable, Sha256Way::Portable)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_sha256sum(benchmark::State& state) { TimeCommandOnFile(state, kFileVariable, "sha256sum"); }
BENCHMARK(BM_sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// OpenSSL's own tool on the same file: the same work as the program's (open, read, digest) with
// OpenSSL's hand-written assembly, which takes the SHA extensions where they are.
void BM_openssl_dgst(benchmark::State& state) { TimeCommandOnFile(state, kFileVariable, "openssl dgst -sha256"); }
BENCHMARK(BM_openssl_dgst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
