#include "sysinfo/win32/trust_library_win32.h"

#include <cstdint>
#include <string_view>

#include "sysinfo/win32/system_library_win32.h"

namespace {

template <typename Fn>
void Bind(HMODULE module, const char* name, Fn& target) {
  // GetProcAddress hands out a generic FARPROC; the record's types are the published ones.
  target = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool Loaded(HMODULE module) { return reinterpret_cast<std::uintptr_t>(module) >= 32; }

}  // namespace

TrustEntryPoints BindTrustEntryPoints(HMODULE wintrust, HMODULE crypt32) {
  TrustEntryPoints t;
  if (Loaded(wintrust)) {
    Bind(wintrust, "CryptCATAdminAcquireContext", t.CryptCATAdminAcquireContext);
    Bind(wintrust, "CryptCATAdminReleaseContext", t.CryptCATAdminReleaseContext);
    Bind(wintrust, "CryptCATAdminCalcHashFromFileHandle", t.CryptCATAdminCalcHashFromFileHandle);
    Bind(wintrust, "CryptCATAdminEnumCatalogFromHash", t.CryptCATAdminEnumCatalogFromHash);
    Bind(wintrust, "CryptCATCatalogInfoFromContext", t.CryptCATCatalogInfoFromContext);
    Bind(wintrust, "CryptCATAdminReleaseCatalogContext", t.CryptCATAdminReleaseCatalogContext);
    Bind(wintrust, "CryptCATAdminAddCatalog", t.CryptCATAdminAddCatalog);
    Bind(wintrust, "CryptCATAdminRemoveCatalog", t.CryptCATAdminRemoveCatalog);
    Bind(wintrust, "WinVerifyTrust", t.WinVerifyTrust);
    Bind(wintrust, "WTHelperProvDataFromStateData", t.WTHelperProvDataFromStateData);
    Bind(wintrust, "WTHelperGetProvSignerFromChain", t.WTHelperGetProvSignerFromChain);
  }
  if (Loaded(crypt32)) {
    Bind(crypt32, "CertGetNameStringW", t.CertGetNameStringW);
    Bind(crypt32, "CertGetCertificateContextProperty", t.CertGetCertificateContextProperty);
  }
  return t;
}

TrustLibrary::TrustLibrary() {
  HMODULE wintrust = nullptr, crypt32 = nullptr;
  for (const wchar_t* name : kTrustLibraries) {
    UniqueLibrary library = LoadSystemLibrary(name);
    if (!library) continue;
    if (name == std::wstring_view(L"wintrust.dll")) wintrust = library.get();
    if (name == std::wstring_view(L"crypt32.dll")) crypt32 = library.get();
    libraries_.push_back(std::move(library));
  }
  if (wintrust && crypt32) entryPoints_ = BindTrustEntryPoints(wintrust, crypt32);
}

TrustData NewTrustData(DWORD uiContext) {
  TrustData data{};
  data.cbStruct = kTrustDataSize;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwStateAction = 0;
  data.dwUIContext = uiContext;
  return data;
}

LONG VerifyTrust(const TrustEntryPoints& trust, TrustData& data) {
  GUID action = kGenericVerifyV2;
  return trust.WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
}
