// Which Windows Installer products are installed, asked of msi.dll. The library is loaded from
// the system directory and its functions looked up at run time (Korvel imports nothing of it);
// Korvel binds msi.dll before WOW64 redirection goes off (installer/safe_dll_loading_win32.h).
//
// Where msi.dll has MsiGetProductInfoExW (Windows Installer 3.0 and later: XP SP2 on), each
// installation context is asked in turn, the machine's first, then the current user's managed
// and unmanaged ones: the product counts as installed in the first context whose product state
// ("State") is 5, INSTALLSTATE_DEFAULT, and its version text is that context's "VersionString".
// An older msi.dll is asked MsiQueryProductStateW (installed: INSTALLSTATE_DEFAULT, for the
// machine or this user) and MsiGetProductInfoW.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// msi.dll's functions as this Windows has them; a missing one is null.
struct InstallerFunctions {
  using QueryProductStateFn = INT(WINAPI*)(LPCWSTR product);
  using GetProductInfoFn = UINT(WINAPI*)(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD length);
  using GetProductInfoExFn = UINT(WINAPI*)(LPCWSTR product, LPCWSTR userSid, DWORD context, LPCWSTR property,
                                           LPWSTR value, LPDWORD length);
  QueryProductStateFn QueryProductState = nullptr;  // MsiQueryProductStateW
  GetProductInfoFn GetProductInfo = nullptr;        // MsiGetProductInfoW
  GetProductInfoExFn GetProductInfoEx = nullptr;    // MsiGetProductInfoExW
};

// The functions of msi.dll, loaded from the system directory on the first call and kept loaded
// until the process ends; all null when it cannot be loaded.
const InstallerFunctions& SystemInstallerFunctions();

// The version text of the product with this code when it is installed for the machine or the
// current user, asked through functions as the header says; nothing when it is not, for a code
// that is no product code (ParseProductCode) and when the functions needed are missing.
std::optional<std::u16string> InstalledProductVersion(const InstallerFunctions& functions,
                                                      const std::u16string& productCode);
