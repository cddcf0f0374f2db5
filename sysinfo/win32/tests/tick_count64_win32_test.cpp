#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <thread>
#include <vector>

#include "sysinfo/win32/tick_count64_win32.h"

namespace {

using TickCount64Fn = ULONGLONG(WINAPI*)();

TEST(TickCount64, ExtendedCountFollowsGetTickCount) {
  for (int i = 0; i < 100; ++i) {
    const DWORD before = GetTickCount();
    const ULONGLONG count = ExtendedTickCount();
    const DWORD after = GetTickCount();
    // The low 32 bits lie between the two readings (unsigned distances, right across the wrap).
    EXPECT_LE(static_cast<DWORD>(count) - before, after - before) << "call " << i;
  }
}

TEST(TickCount64, ExtendedCountNeverGoesBackOnAnyThread) {
  // A 32-bit program runs here under Wine through qemu's user-mode emulation, which does not run
  // several busy threads reliably; the 64-bit build runs this case.
  if (sizeof(void*) == 4 && GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
    std::cout << "not run: several busy threads in a 32-bit program under emulated Wine\n";
    return;
  }
  constexpr int kThreads = 4;
  std::vector<int> stepsBack(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&stepsBack, t] {
      ULONGLONG last = ExtendedTickCount();
      for (int i = 0; i < 20000; ++i) {
        const ULONGLONG count = ExtendedTickCount();
        if (count < last) ++stepsBack[t];
        last = count;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(stepsBack[t], 0) << "thread " << t;
}

TEST(TickCount64, IsTheSystemsCountWhereKernel32HasIt) {
  const auto system = reinterpret_cast<TickCount64Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
  if (!system) GTEST_SKIP() << "this Windows has no GetTickCount64";
  const ULONGLONG before = system();
  const ULONGLONG count = TickCount64();
  const ULONGLONG after = system();
  EXPECT_LE(before, count);
  EXPECT_LE(count, after);
}

}  // namespace
