// A stand-in installer for the example packages and the scenario tests.
//   example_setup.exe [/exit N] [/record FILE] [/sleep MS] [/child MS] [/after] [/exitseq FILE CODES]
// /record appends one line to FILE: the program's full path, its command line, its priority
// class, the show-window value it was started with, whether C:\ZebLog.txt exists yet and its
// process id, so tests can see what Korvel started, how and when; without /record the
// environment variable EXAMPLE_SETUP_RECORD names the file. /exit gives the exit code.
// /sleep waits MS milliseconds before the program ends; with /after the line is appended a second
// time once the wait is over, followed by "|after", so a process ended while it waits leaves only
// the first. /child starts, before the wait, a copy of this program that records to the same file
// and waits MS milliseconds (/sleep MS /after); the parent's line ends with the child's process
// id ("|child N", 0 when it could not be started).
// /exitseq takes the exit code from CODES, a comma-separated list: the first start in a row gets
// the first, the next the second, and so on, the last one again once the list is used up; FILE
// holds the number of starts so far (absent: none), and /exit is then ignored.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring ModulePath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return self;
}

void AppendLine(const wchar_t* file, const std::wstring& line) {
  const std::string bytes = Utf8(line + L"\r\n");
  HANDLE handle = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(handle);
}

// Starts this program again with the parameters given; returns the new process's id, or 0.
DWORD StartCopy(const std::wstring& parameters) {
  std::wstring line = L"\"" + ModulePath() + L"\" " + parameters;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

// The exit code of this start from the comma-separated codes, counting the starts in counter.
unsigned long NextExitCode(const wchar_t* counter, const wchar_t* codes) {
  std::vector<unsigned long> list;
  for (const wchar_t* p = codes; *p;) {
    wchar_t* end = nullptr;
    const unsigned long code = std::wcstoul(p, &end, 0);
    if (end == p) break;
    list.push_back(code);
    p = *end == L',' ? end + 1 : end;
  }
  if (list.empty()) list.push_back(0);
  unsigned long starts = 0;
  HANDLE file = CreateFileW(counter, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return list.front();
  char text[32] = {};
  DWORD read = 0;
  if (ReadFile(file, text, sizeof(text) - 1, &read, nullptr)) starts = std::strtoul(text, nullptr, 10);
  const std::string next = std::to_string(starts + 1);
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  WriteFile(file, next.data(), static_cast<DWORD>(next.size()), &written, nullptr);
  SetEndOfFile(file);
  CloseHandle(file);
  return list[starts < list.size() ? starts : list.size() - 1];
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  unsigned long exitCode = 0;
  const wchar_t* record = nullptr;
  unsigned long sleep = 0;
  const wchar_t* childSleep = nullptr;
  bool after = false;
  const wchar_t* counter = nullptr;
  const wchar_t* codes = nullptr;
  for (int i = 1; argv && i < argc; ++i) {
    if (_wcsicmp(argv[i], L"/after") == 0) after = true;
    else if (i + 1 >= argc) break;
    else if (_wcsicmp(argv[i], L"/exit") == 0) exitCode = std::wcstoul(argv[++i], nullptr, 0);
    else if (_wcsicmp(argv[i], L"/record") == 0) record = argv[++i];
    else if (_wcsicmp(argv[i], L"/sleep") == 0) sleep = std::wcstoul(argv[++i], nullptr, 0);
    else if (_wcsicmp(argv[i], L"/child") == 0) childSleep = argv[++i];
    else if (_wcsicmp(argv[i], L"/exitseq") == 0 && i + 2 < argc) {
      counter = argv[++i];
      codes = argv[++i];
    }
  }
  // A stand-in started under another name (as shutdown.exe, say) gets no /record of its own.
  wchar_t fromEnvironment[MAX_PATH];
  if (!record && GetEnvironmentVariableW(L"EXAMPLE_SETUP_RECORD", fromEnvironment, MAX_PATH) > 0) {
    record = fromEnvironment;
  }
  if (counter) exitCode = NextExitCode(counter, codes);
  std::wstring line;
  if (record) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    const DWORD log = GetFileAttributesW(L"C:\\ZebLog.txt");
    line = ModulePath() + L"|" + GetCommandLineW() + L"|" + std::to_wstring(GetPriorityClass(GetCurrentProcess())) +
           L"|show " + std::to_wstring(startup.wShowWindow) + L"|log " +
           (log != INVALID_FILE_ATTRIBUTES ? L"present" : L"absent") + L"|pid " +
           std::to_wstring(GetCurrentProcessId());
  }
  if (childSleep) {
    std::wstring parameters = std::wstring(L"/sleep ") + childSleep + L" /after";
    if (record) parameters += std::wstring(L" /record \"") + record + L"\"";
    const DWORD child = StartCopy(parameters);
    if (record) line += L"|child " + std::to_wstring(child);
  }
  if (record) AppendLine(record, line);
  if (sleep) Sleep(sleep);
  if (record && after) AppendLine(record, line + L"|after");
  if (argv) LocalFree(argv);
  return static_cast<int>(exitCode);
}
