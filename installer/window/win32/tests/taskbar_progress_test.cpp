#include <windows.h>

#include <gtest/gtest.h>

#include "installer/window/win32/taskbar_progress_win32.h"
#include "sysinfo/win32/system_library_win32.h"

namespace {

// The 32-bit Korvel shows its progress with file-system redirection off: the taskbar object's
// server, a DLL of the system directory, must still be the one of its own kind. So the object is
// there with redirection off exactly when it is there with it on, and showing never fails.
TEST(TaskbarProgress, IsThereWithRedirectionOffAsWithItOn) {
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"STATIC", L"Korvel taskbar test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  bool available = false;
  {
    TaskbarProgress progress(window);
    available = progress.Available();
    progress.Show(0, 3, false);
    progress.Show(2, 3, true);
  }
  std::printf("taskbar object: %s\n", available ? "present" : "missing");
  // For the rest of this process, as in Korvel (nothing after this test loads a DLL).
  const bool switchedOff = SwitchRedirectionOff();
  {
    TaskbarProgress progress(window);
    EXPECT_EQ(progress.Available(), available) << "redirection switched off: " << switchedOff;
    progress.Show(1, 1, false);
  }
  DestroyWindow(window);
}

}  // namespace
