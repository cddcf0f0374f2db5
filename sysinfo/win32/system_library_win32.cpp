/*
 * Loads system DLLs from the system directory and manages WOW64 file-system redirection for one
 * thread. SwitchRedirectionOff turns redirection off and records the calling thread. On that
 * thread only, LoadSystemLibrary and WithRedirectionOn turn redirection back on around their work
 * and then off again. A load tries side-by-side redirection first, then the System32 search flag,
 * then a full path.
 */
#include "sysinfo/win32/system_library_win32.h"

#include <windows.h>

#include <string>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

// The redirection cell and the thread it belongs to; 0 while redirection is on everywhere.
void* redirectionCell = nullptr;
// Set only by SwitchRedirectionOff, so while it is zero no code here reverts redirection.
DWORD redirectionThread = 0;

void* KernelFunction(const char* name) {
  // Looked up by name, so a function the system lacks yields null rather than stopping start-up.
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}

bool DisableRedirection() {
  using DisableFn = BOOL(WINAPI*)(PVOID*);
  const auto disable = reinterpret_cast<DisableFn>(KernelFunction("Wow64DisableWow64FsRedirection"));
  return disable && disable(&redirectionCell);
}

void RevertRedirection() {
  using RevertFn = BOOL(WINAPI*)(PVOID);
  if (const auto revert = reinterpret_cast<RevertFn>(KernelFunction("Wow64RevertWow64FsRedirection"))) {
    revert(redirectionCell);
  }
}

bool SideBySide(const wchar_t* name) {
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof(data);
  return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name, &data) != FALSE;
}

HMODULE LoadFromSystemDirectory(const wchar_t* name) {
  // A name the activation context redirects is loaded by bare name, so the manifest's choice
  // stands.
  if (SideBySide(name)) return LoadLibraryExW(name, nullptr, 0);
  // The flag is understood where AddDllDirectory exists (Windows 8, or 7 with KB2533623).
  if (KernelFunction("AddDllDirectory")) {
    if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  }
  const std::wstring directory = SystemDirectory();
  if (directory.empty()) return nullptr;
  return LoadLibraryExW((directory + L'\\' + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

std::wstring SystemDirectory() {
  wchar_t directory[MAX_PATH];
  const UINT n = GetSystemDirectoryW(directory, MAX_PATH);
  // A result of MAX_PATH or more is the buffer size needed, not a path, so it gives an empty
  // string.
  return n > 0 && n < MAX_PATH ? std::wstring(directory, n) : std::wstring();
}

UniqueLibrary LoadSystemLibrary(const wchar_t* name) {
  if (redirectionThread == 0 || redirectionThread != GetCurrentThreadId()) {
    return UniqueLibrary(LoadFromSystemDirectory(name));
  }
  HMODULE module = nullptr;
  // A module already loaded needs no change to redirection; flags 0 adds a reference for
  // UniqueLibrary to release.
  if (GetModuleHandleExW(0, name, &module)) return UniqueLibrary(module);
  OutputDebugStringW((L"Korvel: late load of " + std::wstring(name) + L"\n").c_str());
  RevertRedirection();
  module = LoadFromSystemDirectory(name);
  DisableRedirection();
  return UniqueLibrary(module);
}

bool SwitchRedirectionOff() {
  if (!DisableRedirection()) return false;
  redirectionThread = GetCurrentThreadId();
  OutputDebugStringW(L"Korvel: file-system redirection off\n");
  return true;
}

void WithRedirectionOn(const std::function<void()>& work) {
  // Other threads never had redirection switched off, so their work runs as it is.
  if (GetCurrentThreadId() != redirectionThread) return work();
  struct SwitchedOn {
    SwitchedOn() { RevertRedirection(); }
    // Runs even when work throws, so the thread leaves with redirection off as before.
    ~SwitchedOn() { DisableRedirection(); }
  } switched;
  work();
}
