// Test aid: closes a program's window as a user would.
//   window_closer.exe TITLE_PREFIX [TIMEOUT_MS] [DELAY_MS]
// Waits for a visible top-level window whose caption starts with TITLE_PREFIX, waits DELAY_MS
// more (default 500), then sends it WM_CLOSE, as the close box does. Ends with 1 when no such
// window appeared in time.
#include <windows.h>

#include <cwchar>

namespace {

struct Search {
  const wchar_t* prefix;
  HWND found;
};

BOOL CALLBACK FindTop(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  wchar_t text[512];
  GetWindowTextW(window, text, 512);
  if (IsWindowVisible(window) && wcsncmp(text, search->prefix, wcslen(search->prefix)) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const DWORD timeout = argc > 2 ? wcstoul(argv[2], nullptr, 10) : 60000;
  const DWORD delay = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 500;
  Search search{argv[1], nullptr};
  const DWORD start = GetTickCount();
  while (!search.found) {
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&search));
    if (search.found) break;
    if (GetTickCount() - start > timeout) return 1;
    Sleep(100);
  }
  Sleep(delay);
  SendMessageW(search.found, WM_CLOSE, 0, 0);
  return 0;
}
