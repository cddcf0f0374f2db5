// A stand-in planted beside a program under any system DLL's name: whenever a process loads it,
// it leaves the file "planted-NAME-loaded" in its own folder, NAME being its own file name
// without the extension, in lower case (version.dll leaves "planted-version-loaded").
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  DWORD nameStart = length;
  while (nameStart > 0 && path[nameStart - 1] != L'\\') --nameStart;
  DWORD nameEnd = length;
  while (nameEnd > nameStart && path[nameEnd - 1] != L'.') --nameEnd;
  if (nameEnd > nameStart) --nameEnd;  // before the dot
  else nameEnd = length;                // no extension
  wchar_t name[MAX_PATH];
  for (DWORD i = nameStart; i < nameEnd; ++i) {
    const wchar_t c = path[i];
    name[i - nameStart] = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  }
  name[nameEnd - nameStart] = L'\0';
  // "planted-" + name + "-loaded" replaces the file name; it fits, as MAX_PATH bounds the whole.
  wchar_t marker[MAX_PATH + 16];
  lstrcpynW(marker, path, static_cast<int>(nameStart) + 1);
  lstrcatW(marker, L"planted-");
  lstrcatW(marker, name);
  lstrcatW(marker, L"-loaded");
  const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}
