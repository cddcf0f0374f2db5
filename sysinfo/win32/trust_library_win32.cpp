/*
 * Checks the signature of a file through the system trust functions, which are bound at run time
 * from wintrust.dll and crypt32.dll. TrustLibrary loads both libraries, keeps them loaded in
 * libraries_, and binds the entry points only when both have loaded. CheckFileSignature verifies
 * with state kept, reads the first signer's certificate name and SHA-1 thumbprint while that state
 * is open, and then closes the state with a second call. Without the five functions the check
 * needs, it reports ERROR_PROC_NOT_FOUND and calls nothing.
 */
#include "sysinfo/win32/trust_library_win32.h"

#include <cstdint>
#include <string_view>

#include "sysinfo/number_text.h"
#include "sysinfo/win32/system_library_win32.h"

namespace {

// The target becomes null when the module has no such export.
template <typename Fn>
void Bind(HMODULE module, const char* name, Fn& target) {
  // GetProcAddress hands out a generic FARPROC; the record's types are the published ones.
  target = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Module values below 32 count as not loaded.
bool Loaded(HMODULE module) { return reinterpret_cast<std::uintptr_t>(module) >= 32; }

// Only the functions the file check calls are required; the catalog functions play no part in it.
bool CanCheckFile(const TrustEntryPoints& t) {
  return t.WinVerifyTrust && t.WTHelperProvDataFromStateData && t.WTHelperGetProvSignerFromChain &&
         t.CertGetNameStringW && t.CertGetCertificateContextProperty;
}

// The certificate that signed: the first of the first signer's chain, as the check built it.
PCCERT_CONTEXT SigningCertificate(const TrustEntryPoints& t, HANDLE state) {
  if (!state) return nullptr;
  CRYPT_PROVIDER_DATA* provider = t.WTHelperProvDataFromStateData(state);
  if (!provider) return nullptr;
  // Takes signer 0 of the provider data, not a countersigner.
  CRYPT_PROVIDER_SGNR* signer = t.WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  // An empty or missing chain gives no certificate.
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain) return nullptr;
  return signer->pasCertChain[0].pCert;
}

std::wstring CommonName(const TrustEntryPoints& t, PCCERT_CONTEXT certificate) {
  // The published signature takes the attribute's identifier as a writable pointer; it is read only.
  void* const commonName = const_cast<char*>(szOID_COMMON_NAME);
  // The size includes the NUL; 1 means the subject has no common name.
  const DWORD size = t.CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonName, nullptr, 0);
  if (size <= 1) return {};
  std::wstring name(size, L'\0');
  const DWORD written = t.CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonName, name.data(), size);
  // Drops the NUL that the second call counts; an unexpected count leaves the name empty.
  name.resize(written > 0 && written <= size ? written - 1 : 0);
  return name;
}

std::wstring Sha1Thumbprint(const TrustEntryPoints& t, PCCERT_CONTEXT certificate) {
  // A SHA-1 hash is 20 bytes, and any other size gives an empty thumbprint.
  BYTE hash[20];
  DWORD size = sizeof(hash);
  if (!t.CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &size) || size != sizeof(hash)) {
    return {};
  }
  return HexBytes<wchar_t>(hash, size);
}

}  // namespace

// The fields of a library that did not load stay as TrustEntryPoints starts them.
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
    // A library that fails to load is skipped.
    if (!library) continue;
    // The handle is taken before the library moves into libraries_, which holds it for the life of
    // this object.
    if (name == std::wstring_view(L"wintrust.dll")) wintrust = library.get();
    if (name == std::wstring_view(L"crypt32.dll")) crypt32 = library.get();
    libraries_.push_back(std::move(library));
  }
  // Both libraries are needed; otherwise entryPoints_ is left unbound.
  if (wintrust && crypt32) entryPoints_ = BindTrustEntryPoints(wintrust, crypt32);
}

TrustData NewTrustData(DWORD uiContext) {
  TrustData data{};
  data.cbStruct = kTrustDataSize;
  // With no user interface and no revocation checks, the check neither asks the user nor looks up
  // revocation.
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwStateAction = 0;
  data.dwUIContext = uiContext;
  return data;
}

LONG VerifyTrust(const TrustEntryPoints& trust, TrustData& data) {
  GUID action = kGenericVerifyV2;
  // Passing INVALID_HANDLE_VALUE as the window tells WinVerifyTrust there is no interactive user.
  return trust.WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
}

FileSignature CheckFileSignature(const TrustEntryPoints& trust, const std::wstring& path, HANDLE file) {
  FileSignature result;
  if (!CanCheckFile(trust)) {
    // The check cannot run without its functions.
    result.Status = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return result;
  }
  WINTRUST_FILE_INFO subject{};
  subject.cbStruct = kTrustFileInfoSize;
  subject.pcwszFilePath = path.c_str();
  // Both the path and the open handle are given.
  subject.hFile = file;
  subject.pgKnownSubject = nullptr;
  TrustData data = NewTrustData(WTD_UICONTEXT_EXECUTE);
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pChoice = &subject;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  result.Status = VerifyTrust(trust, data);
  // The signer is read whatever the status, while the state data is still open.
  if (PCCERT_CONTEXT signer = SigningCertificate(trust, data.hWVTStateData)) {
    result.SignerName = CommonName(trust, signer);
    result.Thumbprint = Sha1Thumbprint(trust, signer);
  }
  // Closing releases the state data that the verify call kept; the result of this call is not
  // needed.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  VerifyTrust(trust, data);
  return result;
}
