// Test aid: holds a file open as another program would, shared with no one.
//   file_holder.exe PATH READY_FILE [SECONDS]
// Creates or opens PATH for reading and writing without sharing, then creates READY_FILE and
// keeps PATH open for SECONDS (default 120) or until it is ended. Ends with 1 when PATH cannot
// be opened.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const DWORD seconds = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 120;
  HANDLE held = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  Sleep(seconds * 1000);
  CloseHandle(held);
  return 0;
}
