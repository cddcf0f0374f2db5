// StreamSHA256's throughput on one file, both ways, without Google Benchmark (whose library is
// only at hand for 64 bits): sha256_bench.sh builds this a second time with g++ -m32 for the
// figure of the 32-bit programs, which are the ones Korvel ships.
//   sha256_rate FILE [SECONDS]
// prints the processor as CPUID names it (under an emulator, the emulator's name), the size of a
// pointer in bits, then per way one line "<way> <MiB/s> <MiB/s of processor time> <digest>": the
// medians of the runs made in at least SECONDS (default 3), each opening the file and digesting
// it, after one run that fills the page cache; by wall time, and by the process's processor time
// (user and system), which still compares where other work shares the machine. A way the
// processor lacks prints "<way> none".
#include <cpuid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/posix_files.h"
#include "sysinfo/errors.h"
#include "sysinfo/sha256.h"

namespace {

std::string ProcessorName() {
  unsigned int words[12] = {};
  for (unsigned int i = 0; i < 3; ++i) {
    if (!__get_cpuid(0x80000002 + i, &words[4 * i], &words[4 * i + 1], &words[4 * i + 2], &words[4 * i + 3]))
      return "unknown";
  }
  char name[49] = {};
  std::memcpy(name, words, 48);
  std::string text = name;
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

void Measure(const std::u16string& path, double size, double seconds, Sha256Way way, const char* name) {
  if (way == Sha256Way::ShaExtensions && !Sha256ExtensionsAvailable()) {
    std::printf("%s none\n", name);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto processorSeconds = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const auto digestFile = [&] { return Sha256Hex(StreamSHA256(*OpenPosixFile(path), way)); };
  const std::u16string digest = digestFile();
  std::vector<double> wallRates, processorRates;
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (wallRates.size() < 3 || Clock::now() < end) {
    const Clock::time_point start = Clock::now();
    const double processorStart = processorSeconds();
    if (digestFile() != digest) {
      std::printf("%s gave another digest\n", name);
      std::exit(1);
    }
    const double mib = size / (1 << 20);
    processorRates.push_back(mib / (processorSeconds() - processorStart));
    wallRates.push_back(mib / std::chrono::duration<double>(Clock::now() - start).count());
  }
  const auto median = [](std::vector<double>& rates) {
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
  };
  std::printf("%s %.1f %.1f %s\n", name, median(wallRates), median(processorRates), ToUtf8(digest).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || FileSize(argv[1]) < 0) {
    std::fprintf(stderr, "usage: sha256_rate FILE [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
  const std::u16string path = FromUtf8(argv[1]);
  const double size = static_cast<double>(FileSize(argv[1]));
  std::printf("processor %s\nbits %u\n", ProcessorName().c_str(), static_cast<unsigned>(8 * sizeof(void*)));
  Measure(path, size, seconds, Sha256Way::ShaExtensions, "ShaExtensions");
  Measure(path, size, seconds, Sha256Way::Portable, "Portable");
  return 0;
}
