// The test aids' search for a program's window.
#pragma once

#include <windows.h>

#include <cwchar>

struct TopWindowSearch {
  const wchar_t* caption;
  bool wholeCaption;           // false: the caption starts with it
  const wchar_t* windowClass;  // null: any class
  HWND found;
};

inline BOOL CALLBACK MatchTopWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TopWindowSearch*>(param);
  wchar_t text[512], cls[64];
  GetWindowTextW(window, text, 512);
  GetClassNameW(window, cls, 64);
  const bool captionMatches = search->wholeCaption ? wcscmp(text, search->caption) == 0
                                                   : wcsncmp(text, search->caption, wcslen(search->caption)) == 0;
  if (IsWindowVisible(window) && captionMatches && (!search->windowClass || wcscmp(cls, search->windowClass) == 0)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Waits for a visible top-level window by its caption (and class), looking every pollMs; null when
// none appeared within timeoutMs.
inline HWND WaitForTopWindow(const wchar_t* caption, bool wholeCaption, const wchar_t* windowClass, DWORD timeoutMs,
                             DWORD pollMs) {
  TopWindowSearch search{caption, wholeCaption, windowClass, nullptr};
  const DWORD start = GetTickCount();
  for (;;) {
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(pollMs);
  }
}
