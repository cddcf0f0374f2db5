// Test aid: closes a program's window as a user would.
//   window_closer.exe TITLE_PREFIX [TIMEOUT_MS] [DELAY_MS]
// Waits for a visible top-level window whose caption starts with TITLE_PREFIX, waits DELAY_MS
// more (default 500), then sends it WM_CLOSE, as the close box does. Ends with 1 when no such
// window appeared in time.
#include <windows.h>

#include <cwchar>

#include "tests/scenarios/top_window.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const DWORD timeout = argc > 2 ? wcstoul(argv[2], nullptr, 10) : 60000;
  const DWORD delay = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 500;
  HWND window = WaitForTopWindow(argv[1], false, nullptr, timeout, 100);
  if (!window) return 1;
  Sleep(delay);
  SendMessageW(window, WM_CLOSE, 0, 0);
  return 0;
}
