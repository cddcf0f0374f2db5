// Whether this process has room for a test's large documents.
//
// A 32-bit test program runs here as a WOW64 process under Wine, through qemu's user-mode
// emulation, and there it can hold only about a hundred megabytes, where 32-bit Windows gives it
// two gigabytes; asking for more, even once, can leave Wine itself broken. So the few tests that
// need hundreds of megabytes do not run in that one setting, and say so.
#pragma once

#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

inline bool IsThirtyTwoBitUnderWine() {
#ifdef _WIN32
  return sizeof(void*) == 4 && GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// Ends the test with a note (GTEST_SKIP's own bookkeeping does not survive that emulation).
#define SKIP_A_32_BIT_PROGRAM_UNDER_WINE()                                                         \
  if (IsThirtyTwoBitUnderWine()) {                                                                 \
    std::cout << "not run: needs hundreds of MB, more than a 32-bit program under emulated Wine "  \
                 "can hold; 32-bit Windows can\n";                                                 \
    return;                                                                                        \
  }
