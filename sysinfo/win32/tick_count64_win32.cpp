#include "sysinfo/win32/tick_count64_win32.h"

#include <atomic>
#include <cstdint>

#include "sysinfo/tick_count.h"

namespace {

using TickCount64Fn = ULONGLONG(WINAPI*)();

// The system's GetTickCount64, or 0 where it is missing; kNotLookedUp until the first call.
// Plain atomics rather than a function-local static: the guard of such a static waits on a
// winpthread condition variable, whose wait may call GetTickCount64 and come back here.
constexpr std::uintptr_t kNotLookedUp = 1;
std::atomic<std::uintptr_t> systemTickCount64{kNotLookedUp};

// The last count handed out by ExtendedTickCount.
std::atomic<std::uint64_t> extendedCount{0};

}  // namespace

ULONGLONG ExtendedTickCount() {
  std::uint64_t previous = extendedCount.load(std::memory_order_acquire);
  for (;;) {
    // Read after loading previous: previous came from a reading taken before it was stored, so
    // this reading is the later one, and the advance between them is never negative.
    const std::uint64_t count = ExtendTickCount(previous, GetTickCount());
    if (extendedCount.compare_exchange_weak(previous, count, std::memory_order_acq_rel, std::memory_order_acquire)) {
      return count;
    }
  }
}

ULONGLONG WINAPI TickCount64() {
  std::uintptr_t function = systemTickCount64.load(std::memory_order_acquire);
  if (function == kNotLookedUp) {
    // Threads that meet on the very first call each look it up; all find the same. kernel32 is
    // loaded in every process, so asking for its handle loads nothing.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    function = reinterpret_cast<std::uintptr_t>(kernel ? GetProcAddress(kernel, "GetTickCount64") : nullptr);
    systemTickCount64.store(function, std::memory_order_release);
  }
  return function ? reinterpret_cast<TickCount64Fn>(function)() : ExtendedTickCount();
}

#if defined(__i386__)
// The import slot of GetTickCount64 (i386 names carry a leading underscore and the argument
// bytes). Defined here, in an object of the program itself, the linker never takes the slot from
// kernel32's import library, and GetTickCount64 drops out of the program's imports: every call
// through the slot, as the winpthread library makes them, reaches TickCount64.
extern "C" {
TickCount64Fn korvelGetTickCount64Slot __asm__("__imp__GetTickCount64@0") = TickCount64;
}
#endif
