// Times a program from its start, as a user waits for it, for startup_bench.py:
//   startup_timer.exe exit PROGRAM [ARGS...]          until PROGRAM has ended
//   startup_timer.exe window CLASS PROGRAM [ARGS...]  until PROGRAM shows a visible top-level
//                                                     window of class CLASS; then ends PROGRAM
// Prints "ms=<elapsed milliseconds> exit=<exit code>" (exit=-1 after a window was seen), and
// ends with 0, or 1 when PROGRAM could not start or ended before its window was seen.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD processId;
  const wchar_t* className;
  bool found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t name[256];
  if (GetClassNameW(window, name, 256) && lstrcmpW(name, search->className) == 0) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

double Milliseconds(const LARGE_INTEGER& from) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool untilWindow = argc >= 4 && lstrcmpW(argv[1], L"window") == 0;
  const bool untilExit = argc >= 3 && lstrcmpW(argv[1], L"exit") == 0;
  if (!untilWindow && !untilExit) {
    std::fputs("usage: startup_timer exit PROGRAM [ARGS...] | window CLASS PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const int first = untilWindow ? 3 : 2;
  std::wstring commandLine;
  for (int i = first; i < argc; ++i) commandLine += (i > first ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(argv[first], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  int status = 0;
  if (untilExit) {
    WaitForSingleObject(process.hProcess, INFINITE);
    const double ms = Milliseconds(start);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("ms=%.1f exit=%lu\n", ms, code);
  } else {
    // Looking at the windows all the time would take processor time from the program measured:
    // they are looked at once it first waits for input (after its window shows, mostly), and
    // every 2 ms from then on.
    WaitForInputIdle(process.hProcess, 120000);
    Search search{process.dwProcessId, argv[2], false};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    while (!search.found && WaitForSingleObject(process.hProcess, 2) == WAIT_TIMEOUT)
      EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    const double ms = Milliseconds(start);
    if (search.found) {
      std::printf("ms=%.1f exit=-1\n", ms);
      TerminateProcess(process.hProcess, 0);
      WaitForSingleObject(process.hProcess, INFINITE);
    } else {
      std::fputs("the program ended before its window was seen\n", stderr);
      status = 1;
    }
  }
  CloseHandle(process.hProcess);
  return status;
}
