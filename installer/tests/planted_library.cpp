// A stand-in DLL planted beside a program under the name of a system DLL: when any process loads
// it as NAME.dll, it leaves the file "planted-NAME-loaded" in its own folder.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 32];
    DWORD n = GetModuleFileNameW(instance, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    DWORD name = n;
    while (name > 0 && path[name - 1] != L'\\') --name;
    DWORD dot = n;
    while (dot > name && path[dot - 1] != L'.') --dot;
    if (dot > name) --dot;  // at the dot itself
    else dot = n;
    wchar_t base[MAX_PATH];
    lstrcpynW(base, path + name, static_cast<int>(dot - name + 1));
    lstrcpyW(path + name, L"planted-");
    lstrcatW(path, base);
    lstrcatW(path, L"-loaded");
    HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  return TRUE;
}
