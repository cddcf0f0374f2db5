// What the digest benchmarks share: the file they digest, named by an environment variable, and
// a command of the system run on the same file for comparison.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/posix_files.h"

// The path the environment variable names; empty, with the benchmark skipped, where it names no
// file.
inline std::string BenchFileOrSkip(benchmark::State& state, const char* variable) {
  const std::string path = BenchFile(variable);
  if (FileSize(path) < 0) {
    state.SkipWithError((std::string(variable) + " names no file").c_str());
    return "";
  }
  return path;
}

// Runs `command '<file>' > /dev/null` through the shell for each iteration, as a throughput of
// the file's bytes: the command reads the file and digests it, as the program does. The counter
// command_cpu_ms is the processor time of the command (and its shell) per run, user and system,
// to set beside the program's cpu_time where other work shares the machine and wall time says
// little.
inline void TimeCommandOnFile(benchmark::State& state, const char* variable, const std::string& command) {
  const std::string path = BenchFileOrSkip(state, variable);
  if (path.empty()) return;
  const std::string line = command + " '" + path + "' > /dev/null";
  const auto childrenSeconds = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const double before = childrenSeconds();
  for (auto _ : state) {
    if (std::system(line.c_str()) != 0) state.SkipWithError((command + " failed").c_str());
  }
  state.counters["command_cpu_ms"] =
      benchmark::Counter((childrenSeconds() - before) * 1000, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
