#include "safe_dll_loading_win32.h"

#include <windows.h>

#include <delayimp.h>

#include <cstring>
#include <string>
#include <vector>

#include "system_library_win32.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

void RestrictDllSearch() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  // Windows 8, or 7 with KB2533623.
  if (auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))) {
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  SetDllDirectoryW(L"");
  // Windows 7 and Vista SP2 have it, XP SP3 only with an update: looked up, silent when missing.
  using SetSearchPathModeFn = BOOL(WINAPI*)(DWORD);
  if (auto setMode = reinterpret_cast<SetSearchPathModeFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetSearchPathMode")))) {
    setMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
  }
}

namespace {

// The window DLLs are delay-loaded; the helper asks here before it loads one, and the library
// then comes from the one place that loads system DLLs.
FARPROC WINAPI LoadDelayedLibrary(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
  const std::wstring name(info->szDll, info->szDll + std::strlen(info->szDll));
  return reinterpret_cast<FARPROC>(LoadSystemLibrary(name.c_str()).release());
}

// What the window and the run use, and what the window DLLs are known to load lazily (themes,
// transparent drawing, complex scripts and the rich edit's own helpers).
constexpr const wchar_t* kRunLibraries[] = {
    L"user32.dll",   L"gdi32.dll",    L"comctl32.dll", L"shell32.dll", L"version.dll",
    L"msftedit.dll", L"riched20.dll", L"uxtheme.dll",  L"msimg32.dll", L"usp10.dll",
};

std::vector<UniqueLibrary>& BoundLibraries() {
  static std::vector<UniqueLibrary> libraries;
  return libraries;
}

}  // namespace

// Read by the delay-load helper (declared in delayimp.h); defined in the program itself so that
// the library's empty one is never linked.
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedLibrary;

void BindRunLibraries() {
  for (const wchar_t* name : kRunLibraries) {
    if (UniqueLibrary library = LoadSystemLibrary(name)) BoundLibraries().push_back(std::move(library));
  }
}

void ReleaseRunLibraries() { BoundLibraries().clear(); }
