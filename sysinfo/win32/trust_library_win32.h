// The system's trust services (wintrust.dll and crypt32.dll), bound at run time from the system
// directory, and the one trust check both programs make: the question Ferrundel's /verify asks,
// which Korvel asks of a command's installer too (Win32Platform::CheckSignature).
//
// Neither program links anything of these libraries: they are loaded by name from the system
// directory (LoadSystemLibrary) and their entry points looked up, so that a missing function
// turns into a failed check instead of a program that does not start. Ferrundel links this one
// piece of Korvel's (the library korvel_trust_win32) and nothing else.
#pragma once

#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <mscat.h>

#include <string>
#include <vector>

#include "sysinfo/win32/trust_records_win32.h"
#include "sysinfo/win32/unique_handle.h"

// The entry points the checks and Ferrundel's catalog operations use, in the order they are
// bound: nine of wintrust.dll's for catalogs and the check, two of wintrust.dll's that read the
// state a check kept, two of crypt32.dll's that read a certificate. A null member is unbound;
// nothing calls one (the operations report failure instead). Tests fill this record with their
// own functions to watch the calls.
struct TrustEntryPoints {
  using AcquireContextFn = BOOL(WINAPI*)(HCATADMIN* admin, const GUID* subsystem, DWORD flags);
  using ReleaseContextFn = BOOL(WINAPI*)(HCATADMIN admin, DWORD flags);
  using CalcHashFromFileHandleFn = BOOL(WINAPI*)(HANDLE file, DWORD* hashSize, BYTE* hash, DWORD flags);
  using EnumCatalogFromHashFn = HCATINFO(WINAPI*)(HCATADMIN admin, BYTE* hash, DWORD hashSize, DWORD flags,
                                                  HCATINFO* previous);
  using CatalogInfoFromContextFn = BOOL(WINAPI*)(HCATINFO catalog, CATALOG_INFO* info, DWORD flags);
  using ReleaseCatalogContextFn = BOOL(WINAPI*)(HCATADMIN admin, HCATINFO catalog, DWORD flags);
  using AddCatalogFn = HCATINFO(WINAPI*)(HCATADMIN admin, PWSTR catalogFile, PWSTR selectBaseName, DWORD flags);
  using RemoveCatalogFn = BOOL(WINAPI*)(HCATADMIN admin, LPCWSTR catalogName, DWORD flags);
  using WinVerifyTrustFn = LONG(WINAPI*)(HWND window, GUID* action, LPVOID data);
  using ProviderDataFromStateFn = CRYPT_PROVIDER_DATA*(WINAPI*)(HANDLE stateData);
  using SignerFromChainFn = CRYPT_PROVIDER_SGNR*(WINAPI*)(CRYPT_PROVIDER_DATA* providerData, DWORD signer,
                                                          BOOL counterSigner, DWORD counterSignerIndex);
  using GetNameStringFn = DWORD(WINAPI*)(PCCERT_CONTEXT certificate, DWORD type, DWORD flags, void* typeParameter,
                                         LPWSTR name, DWORD nameSize);
  using GetContextPropertyFn = BOOL(WINAPI*)(PCCERT_CONTEXT certificate, DWORD property, void* data,
                                             DWORD* dataSize);

  AcquireContextFn CryptCATAdminAcquireContext = nullptr;
  ReleaseContextFn CryptCATAdminReleaseContext = nullptr;
  CalcHashFromFileHandleFn CryptCATAdminCalcHashFromFileHandle = nullptr;
  EnumCatalogFromHashFn CryptCATAdminEnumCatalogFromHash = nullptr;
  CatalogInfoFromContextFn CryptCATCatalogInfoFromContext = nullptr;
  ReleaseCatalogContextFn CryptCATAdminReleaseCatalogContext = nullptr;
  AddCatalogFn CryptCATAdminAddCatalog = nullptr;
  RemoveCatalogFn CryptCATAdminRemoveCatalog = nullptr;
  WinVerifyTrustFn WinVerifyTrust = nullptr;
  ProviderDataFromStateFn WTHelperProvDataFromStateData = nullptr;
  SignerFromChainFn WTHelperGetProvSignerFromChain = nullptr;
  GetNameStringFn CertGetNameStringW = nullptr;
  GetContextPropertyFn CertGetCertificateContextProperty = nullptr;
};

// Looks the names up: the eleven of wintrust.dll in `wintrust`, the two of crypt32.dll in
// `crypt32`. A name a module does not export stays unbound; a null module, or a value below 32
// (which old loaders returned as error codes), binds none of its names.
TrustEntryPoints BindTrustEntryPoints(HMODULE wintrust, HMODULE crypt32);

// The libraries a check needs, in the order they are loaded: first those that load late, at the
// first check of a signed file in a process (as Wine 8 shows with WINEDEBUG=+loaddll, in 32-bit
// and 64-bit processes alike): imagehlp.dll (with dbghelp.dll, which it imports), which
// wintrust.dll binds when it reads a signature embedded in a file; rsaenh.dll, the cryptographic
// provider that hashes it; uxtheme.dll, which user32.dll, imported by both, brings in during the
// first check. Then the two themselves. Wine resolves such a late load with the program's folder
// searched first, whatever SetDefaultDllDirectories said, and so may a Windows that lacks that function; and a 32-bit
// Korvel on 64-bit Windows cannot load a DLL at all once WOW64 file-system redirection is off. So
// each is loaded from the system directory beforehand, and the late load finds it loaded.
inline constexpr const wchar_t* kTrustLibraries[] = {L"imagehlp.dll", L"rsaenh.dll", L"uxtheme.dll", L"wintrust.dll",
                                                     L"crypt32.dll"};

// Loads kTrustLibraries from the system directory (LoadSystemLibrary) and binds the entry
// points; all unbound when wintrust.dll or crypt32.dll cannot be loaded. The libraries stay
// loaded as long as the object lives (Korvel keeps one from its first signature check to its end,
// having loaded them all at its start, Ferrundel one from its start); where they are loaded
// already, that is one more reference to each.
class TrustLibrary {
public:
  TrustLibrary();
  const TrustEntryPoints& EntryPoints() const { return entryPoints_; }

private:
  std::vector<UniqueLibrary> libraries_;
  TrustEntryPoints entryPoints_;
};

// The trust data of every check, so that both programs ask the same question: no user
// interface, no revocation checks (a check must not wait on the network), no state kept, and
// uiContext (WTD_UICONTEXT_EXECUTE for a program about to run, WTD_UICONTEXT_INSTALL for a
// catalog's member). The caller names what is checked (dwUnionChoice, pChoice).
TrustData NewTrustData(DWORD uiContext);

// WinVerifyTrust of data under the Authenticode policy (WINTRUST_ACTION_GENERIC_VERIFY_V2),
// with INVALID_HANDLE_VALUE as the window: there is no interactive user to ask. Its answer: 0
// when the subject is signed and its chain trusted, else the reason (TRUST_E_NOSIGNATURE, ...).
LONG VerifyTrust(const TrustEntryPoints& trust, TrustData& data);

// What the check says of a file's embedded signature.
struct FileSignature {
  // VerifyTrust's answer; HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) when an entry point the check
  // needs is unbound (and then nothing was called).
  LONG Status = 0;
  // The signing certificate's subject common name, and its SHA-1 thumbprint as 40 upper-case
  // hexadecimal digits; both empty when the check found no signer.
  std::wstring SignerName;
  std::wstring Thumbprint;
};

// Checks the signature embedded in the open file `file` (path: the name it was opened by, which
// the trust library uses to choose how to read it), with the trust data above and
// WTD_UICONTEXT_EXECUTE. The check keeps its state (WTD_STATEACTION_VERIFY), so that the signer,
// the first certificate of the first signer's chain, is read from it whatever the answer, also
// for a chain that is not trusted; then the state is given back (WTD_STATEACTION_CLOSE).
FileSignature CheckFileSignature(const TrustEntryPoints& trust, const std::wstring& path, HANDLE file);
