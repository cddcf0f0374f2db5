// FileMD5 on a real file against md5sum on the same file.
//
// The benchmark installs a platform that opens real files (bench/posix_files.h). The file comes
// from KORVEL_MD5_BENCH_FILE (md5_bench.sh makes a 256 MiB one); it is read once before timing
// so both sides read from the page cache.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/file_bench.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "sysinfo/md5.h"

namespace {

constexpr const char* kFileVariable = "KORVEL_MD5_BENCH_FILE";

// Reads real files (posix_files.h); the rest of the machine is the in-memory one.
class PosixFilesPlatform : public FakePlatform {
public:
  std::unique_ptr<ReadStream> OpenRead(const std::u16string& path) override { return OpenPosixFile(path); }
};

void BM_FileMD5(benchmark::State& state) {
  const std::string path = BenchFileOrSkip(state, kFileVariable);
  if (path.empty()) return;
  PosixFilesPlatform platform;
  ScopedPlatform use(platform);
  const std::u16string widePath = FromUtf8(path);
  std::u16string digest = DigestHex(FileMD5(widePath));  // warms the page cache
  for (auto _ : state) {
    digest = DigestHex(FileMD5(widePath));
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.SetLabel(ToUtf8(digest));
}
BENCHMARK(BM_FileMD5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_md5sum(benchmark::State& state) { TimeCommandOnFile(state, kFileVariable, "md5sum"); }
BENCHMARK(BM_md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
