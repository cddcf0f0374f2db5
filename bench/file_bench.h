// What the digest benchmarks share: the file they digest, named by an environment variable, and
// a command of the system run on the same file for comparison.
#pragma once

#include <benchmark/benchmark.h>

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
// the file's bytes: the command reads the file and digests it, as the program does.
inline void TimeCommandOnFile(benchmark::State& state, const char* variable, const std::string& command) {
  const std::string path = BenchFileOrSkip(state, variable);
  if (path.empty()) return;
  const std::string line = command + " '" + path + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(line.c_str()) != 0) state.SkipWithError((command + " failed").c_str());
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
