#include "installer/safe_dll_loading_win32.h"

#include <windows.h>

#include <delayimp.h>

#include <cstring>
#include <string>
#include <vector>

#include "sysinfo/win32/system_library_win32.h"
#include "sysinfo/win32/trust_library_win32.h"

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

// What the window and the run use, and what the system DLLs are known to load lazily, by name,
// while the window lives: bound here by their system paths, a later load by name finds them
// loaded instead of searching the program's folder first, as Windows does where the search
// cannot be restricted (XP, Vista, 7 without KB2533623).
constexpr const wchar_t* kRunLibraries[] = {
    // The window and the run.
    L"user32.dll", L"gdi32.dll", L"comctl32.dll", L"shell32.dll", L"version.dll", L"msftedit.dll",
    L"riched20.dll",
    // Themes and desktop composition, transparent drawing, complex scripts, text services and
    // accessibility (the common controls and the rich edit), sounds of the message boxes.
    L"uxtheme.dll", L"dwmapi.dll", L"msimg32.dll", L"usp10.dll", L"msctf.dll", L"oleacc.dll", L"winmm.dll",
    // The shell's property system, and the random numbers of advapi32.
    L"propsys.dll", L"cryptbase.dll",
    // COM and the taskbar object's server, for the progress on the taskbar button.
    L"ole32.dll", L"explorerframe.dll",
    // Windows Installer, which the msi checks ask (sysinfo/win32/installed_products_win32.h), and
    // the DLLs msi.dll uses: Windows' msi.dll loads most of them by name when a function first
    // needs one, Wine's loads them all with it (WINEDEBUG=+loaddll). Those the trust check uses
    // too (crypt32, wintrust, imagehlp with dbghelp) come with kTrustLibraries below.
    L"msi.dll", L"cabinet.dll", L"mspatcha.dll", L"sxs.dll", L"odbccp32.dll", L"oleaut32.dll", L"rpcrt4.dll",
    L"bcrypt.dll", L"mpr.dll", L"ws2_32.dll", L"wininet.dll", L"urlmon.dll",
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
  for (const wchar_t* name : kTrustLibraries) {
    if (UniqueLibrary library = LoadSystemLibrary(name)) BoundLibraries().push_back(std::move(library));
  }
}

void ReleaseRunLibraries() { BoundLibraries().clear(); }
