// The entry of the Windows test programs: the real platform installed for the whole run (a test
// may install its own above it), then every test.
#include <gtest/gtest.h>

#include "sysinfo/platform.h"
#include "sysinfo/win32/platform_win32.h"

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Win32Platform platform;
  ScopedPlatform installed(platform);
  return RUN_ALL_TESTS();
}
