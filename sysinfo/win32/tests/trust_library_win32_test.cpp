// The file check against a recording stand-in for the trust libraries: what it hands
// WinVerifyTrust, in which order it reads the state the check kept, and what it makes of it.
#include "sysinfo/win32/trust_library_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// These are sentinel handle values that the fake hands out and expects back. Nothing is ever
// opened with them.
HANDLE const kState = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x57A7E));
HANDLE const kFile = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0xF11E));

// What the stand-in answers and what it saw. One at a time, reached through a global: the entry
// points are plain functions.
struct FakeTrust {
  // Answers.
  LONG status = 0;
  // This value is written into hWVTStateData by the verify call. A null state makes the check skip
  // reading the signer altogether.
  HANDLE state = kState;
  bool providerKnown = true;
  bool signerKnown = true;
  DWORD chainLength = 1;
  bool certificateKnown = true;
  std::wstring commonName = L"Korvel Prüfstelle";
  bool thumbprintKnown = true;
  // This is the number of bytes the thumbprint call writes. With 16 the call still succeeds, but
  // the check then leaves the thumbprint empty.
  DWORD thumbprintSize = 20;

  // The records a signer is read from.
  CERT_CONTEXT certificate{};
  // There is one certificate. Reset points chain[0] at certificate and signer at chain, so the
  // check walks from signer to chain to certificate.
  CRYPT_PROVIDER_CERT chain[1]{};
  CRYPT_PROVIDER_SGNR signer{};
  CRYPT_PROVIDER_DATA provider{};

  // Observations.
  std::vector<std::string> calls;
  // Each entry is a copy taken before FakeVerify writes the state back, so it shows exactly what
  // the check sent.
  std::vector<TrustData> data;  // at each WinVerifyTrust
  std::vector<WINTRUST_FILE_INFO> files;
  std::vector<std::wstring> paths;
  std::vector<HWND> windows;
  std::vector<GUID> actions;
  // Gets a word for each fake entry point that received arguments other than the expected ones.
  // ExpectStateClosed requires it to stay empty.
  std::string badArgument;
};

FakeTrust* fake = nullptr;

// Records every call. Only a verify call stores the state into the caller's own structure and
// returns the chosen status; a close call answers 0.
LONG WINAPI FakeVerify(HWND window, GUID* action, LPVOID data) {
  fake->calls.push_back("WinVerifyTrust");
  fake->windows.push_back(window);
  fake->actions.push_back(*action);
  TrustData& seen = fake->data.emplace_back();
  std::memcpy(&seen, data, sizeof(TrustData));
  if (seen.dwUnionChoice == WTD_CHOICE_FILE && seen.pChoice) {
    fake->files.push_back(*static_cast<const WINTRUST_FILE_INFO*>(seen.pChoice));
    fake->paths.push_back(fake->files.back().pcwszFilePath ? fake->files.back().pcwszFilePath : L"<none>");
  }
  if (seen.dwStateAction == WTD_STATEACTION_VERIFY) {
    static_cast<TrustData*>(data)->hWVTStateData = fake->state;
    return fake->status;
  }
  return 0;
}

CRYPT_PROVIDER_DATA* WINAPI FakeProviderData(HANDLE state) {
  fake->calls.push_back("ProviderData");
  // The check must pass the handle that the verify call wrote back, not a value of its own.
  if (state != kState) fake->badArgument += "state ";
  return fake->providerKnown ? &fake->provider : nullptr;
}

CRYPT_PROVIDER_SGNR* WINAPI FakeSigner(CRYPT_PROVIDER_DATA* provider, DWORD index, BOOL counterSigner,
                                       DWORD counterIndex) {
  fake->calls.push_back("Signer");
  // Only the first signer is accepted, never a countersigner.
  if (provider != &fake->provider || index != 0 || counterSigner || counterIndex != 0) fake->badArgument += "signer ";
  return fake->signerKnown ? &fake->signer : nullptr;
}

// Answers both kinds of call. Without a buffer it returns the needed length with its NUL; with a
// buffer it copies the text, cut to size - 1. kAllCalls expects two Name calls.
DWORD WINAPI FakeName(PCCERT_CONTEXT certificate, DWORD type, DWORD flags, void* parameter, LPWSTR name, DWORD size) {
  fake->calls.push_back("Name");
  if (certificate != &fake->certificate || type != CERT_NAME_ATTR_TYPE || flags != 0 || !parameter ||
      std::strcmp(static_cast<const char*>(parameter), szOID_COMMON_NAME) != 0) {
    fake->badArgument += "name ";
  }
  // As the system: the length with its NUL; a subject without the attribute yields the NUL alone.
  const std::wstring& cn = fake->commonName;
  if (name && size > 0) {
    // For example, "Korvel Prüfstelle" is 17 units long. With size 18, all 17 are copied and 18 is
    // returned; with size 5, 4 are copied and 5 is returned.
    const size_t n = cn.size() < size ? cn.size() : size - 1;
    std::memcpy(name, cn.c_str(), n * sizeof(wchar_t));
    name[n] = L'\0';
    return static_cast<DWORD>(n + 1);
  }
  return static_cast<DWORD>(cn.size() + 1);
}

BOOL WINAPI FakeProperty(PCCERT_CONTEXT certificate, DWORD property, void* data, DWORD* size) {
  fake->calls.push_back("Thumbprint");
  if (certificate != &fake->certificate || property != CERT_SHA1_HASH_PROP_ID) fake->badArgument += "property ";
  // A buffer that is too small fails without reporting the needed size, so the check must offer
  // enough room on the first try.
  if (!fake->thumbprintKnown || *size < fake->thumbprintSize) return FALSE;
  // Byte i is 0x0F + 0x11 * i kept to 8 bits, giving 0x0F, 0x20, 0x31 and so on. For i = 19, 338
  // wraps to 0x52, the last byte of kThumbprint.
  for (DWORD i = 0; i < fake->thumbprintSize; ++i) static_cast<BYTE*>(data)[i] = static_cast<BYTE>(0x0F + 0x11 * i);
  *size = fake->thumbprintSize;
  return TRUE;
}

TrustEntryPoints FakeEntryPoints() {
  TrustEntryPoints t;
  t.WinVerifyTrust = FakeVerify;
  t.WTHelperProvDataFromStateData = FakeProviderData;
  t.WTHelperGetProvSignerFromChain = FakeSigner;
  t.CertGetNameStringW = FakeName;
  t.CertGetCertificateContextProperty = FakeProperty;
  return t;
}

// Joins the call names with single spaces, the same form as kAllCalls and the row expectations.
std::string Calls() {
  std::string text;
  for (const std::string& c : fake->calls) text += (text.empty() ? "" : " ") + c;
  return text;
}

const wchar_t kPath[] = L"C:\\Pakete\\Netz\\setup.exe";
const wchar_t kThumbprint[] = L"0F2031425364758697A8B9CADBECFD0E1F304152";
// This is the full order when a signer can be read: verify, provider data, signer, name twice,
// thumbprint, then the closing verify.
const char kAllCalls[] = "WinVerifyTrust ProviderData Signer Name Name Thumbprint WinVerifyTrust";

class FileCheck : public testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { fake = nullptr; }
  // A fresh stand-in whose state names one signer with one certificate.
  void Reset() {
    trust = FakeTrust();
    trust.chain[0].pCert = &trust.certificate;
    trust.signer.csCertChain = 1;
    trust.signer.pasCertChain = trust.chain;
    fake = &trust;
  }
  FileSignature Check() { return CheckFileSignature(entryPoints, kPath, kFile); }
  // The state the check kept was given back, in a second call that otherwise asks the same.
  void ExpectStateClosed() {
    ASSERT_EQ(trust.data.size(), 2u) << Calls();
    EXPECT_EQ(trust.data[0].dwStateAction, static_cast<DWORD>(WTD_STATEACTION_VERIFY));
    EXPECT_EQ(trust.data[1].dwStateAction, static_cast<DWORD>(WTD_STATEACTION_CLOSE));
    EXPECT_EQ(trust.data[1].hWVTStateData, trust.state);
    EXPECT_EQ(trust.calls.back(), "WinVerifyTrust");
    EXPECT_EQ(trust.badArgument, "");
  }

  FakeTrust trust;
  TrustEntryPoints entryPoints = FakeEntryPoints();
};

TEST_F(FileCheck, AsksTheAuthenticodePolicyAboutThePathAndTheOpenFileWithoutUserOrNetwork) {
  const FileSignature result = Check();
  EXPECT_EQ(Calls(), kAllCalls);
  ExpectStateClosed();
  for (size_t i = 0; i < trust.data.size(); ++i) {
    // INVALID_HANDLE_VALUE as the window, together with WTD_UI_NONE, asks WinVerifyTrust for no
    // user interface.
    EXPECT_EQ(trust.windows[i], static_cast<HWND>(INVALID_HANDLE_VALUE)) << i;
    EXPECT_TRUE(IsEqualGUID(trust.actions[i], kGenericVerifyV2)) << i;
    const TrustData& d = trust.data[i];
    EXPECT_EQ(d.cbStruct, sizeof(TrustData)) << i;
    EXPECT_EQ(d.pPolicyCallbackData, nullptr) << i;
    EXPECT_EQ(d.pSIPClientData, nullptr) << i;
    EXPECT_EQ(d.dwUIChoice, static_cast<DWORD>(WTD_UI_NONE)) << i;
    EXPECT_EQ(d.fdwRevocationChecks, static_cast<DWORD>(WTD_REVOKE_NONE)) << i;
    EXPECT_EQ(d.dwUnionChoice, static_cast<DWORD>(WTD_CHOICE_FILE)) << i;
    EXPECT_EQ(d.pwszURLReference, nullptr) << i;
    EXPECT_EQ(d.dwProvFlags, 0u) << i;
    EXPECT_EQ(d.dwUIContext, static_cast<DWORD>(WTD_UICONTEXT_EXECUTE)) << i;
    EXPECT_EQ(d.pSignatureSettings, nullptr) << i;
    EXPECT_EQ(d.reserved[0] | d.reserved[1] | d.reserved[2], 0u) << i;
  }
  // This value comes from the copy made before the fake wrote the state back.
  EXPECT_EQ(trust.data[0].hWVTStateData, nullptr) << "a new check starts without state";
  ASSERT_EQ(trust.files.size(), 2u);
  for (size_t i = 0; i < trust.files.size(); ++i) {
    EXPECT_EQ(trust.files[i].cbStruct, sizeof(WINTRUST_FILE_INFO)) << i;
    EXPECT_EQ(trust.paths[i], kPath) << i;
    // Both the verify and the close call pass the path together with the handle the check was
    // given.
    EXPECT_EQ(trust.files[i].hFile, kFile) << "the open file itself is checked";
    EXPECT_EQ(trust.files[i].pgKnownSubject, nullptr) << i;
  }
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.SignerName, trust.commonName);
  EXPECT_EQ(result.Thumbprint, kThumbprint);
}

// The statuses include 1 and -1, which are not trust codes, to show that the status is passed
// through unchanged and never decides whether the signer is read.
TEST_F(FileCheck, ReportsTheAnswerAndReadsTheSignerWhateverTheAnswer) {
  for (LONG status : {0L, static_cast<LONG>(CERT_E_UNTRUSTEDROOT), static_cast<LONG>(TRUST_E_BAD_DIGEST),
                      static_cast<LONG>(CERT_E_EXPIRED), static_cast<LONG>(TRUST_E_NOSIGNATURE), 1L, -1L}) {
    Reset();
    trust.status = status;
    const FileSignature result = Check();
    EXPECT_EQ(result.Status, status);
    EXPECT_EQ(result.SignerName, trust.commonName) << std::hex << status;
    EXPECT_EQ(result.Thumbprint, kThumbprint) << std::hex << status;
    EXPECT_EQ(Calls(), kAllCalls) << std::hex << status;
    ExpectStateClosed();
  }
}

// Each row breaks one link of the path from state to provider data, signer, chain and certificate.
// The calls stop at the broken link, yet the state is still closed.
TEST_F(FileCheck, WithoutASignerInTheStateNameAndThumbprintStayEmpty) {
  struct Row {
    const char* name;
    void (*arrange)(FakeTrust&);
    const char* calls;
  };
  // In the "no state" row the closing call still runs and carries the null state, which
  // ExpectStateClosed compares against trust.state.
  const Row rows[] = {
      {"no state", [](FakeTrust& t) { t.state = nullptr; }, "WinVerifyTrust WinVerifyTrust"},
      {"no provider data", [](FakeTrust& t) { t.providerKnown = false; },
       "WinVerifyTrust ProviderData WinVerifyTrust"},
      {"no signer", [](FakeTrust& t) { t.signerKnown = false; },
       "WinVerifyTrust ProviderData Signer WinVerifyTrust"},
      {"an empty chain", [](FakeTrust& t) { t.signer.csCertChain = 0; },
       "WinVerifyTrust ProviderData Signer WinVerifyTrust"},
      {"no chain", [](FakeTrust& t) { t.signer.pasCertChain = nullptr; },
       "WinVerifyTrust ProviderData Signer WinVerifyTrust"},
      {"no certificate", [](FakeTrust& t) { t.chain[0].pCert = nullptr; },
       "WinVerifyTrust ProviderData Signer WinVerifyTrust"},
  };
  for (const Row& row : rows) {
    Reset();
    trust.status = static_cast<LONG>(TRUST_E_NOSIGNATURE);
    row.arrange(trust);
    const FileSignature result = Check();
    EXPECT_EQ(result.Status, static_cast<LONG>(TRUST_E_NOSIGNATURE)) << row.name;
    EXPECT_EQ(result.SignerName, L"") << row.name;
    EXPECT_EQ(result.Thumbprint, L"") << row.name;
    EXPECT_EQ(Calls(), row.calls) << row.name;
    ExpectStateClosed();
  }
}

TEST_F(FileCheck, NameAndThumbprintAreEachEmptyWhenTheCertificateLacksThem) {
  struct Row {
    const char* name;
    void (*arrange)(FakeTrust&);
    const wchar_t* signerName;
    const wchar_t* thumbprint;
  };
  // The "one character" row checks that a name answered as length 2, NUL included, is kept, while
  // the empty name, answered as 1, gives empty text.
  const Row rows[] = {
      {"no common name", [](FakeTrust& t) { t.commonName = L""; }, L"", kThumbprint},
      {"one character", [](FakeTrust& t) { t.commonName = L"K"; }, L"K", kThumbprint},
      {"no thumbprint", [](FakeTrust& t) { t.thumbprintKnown = false; }, L"Korvel Prüfstelle", L""},
      {"a short digest", [](FakeTrust& t) { t.thumbprintSize = 16; }, L"Korvel Prüfstelle", L""},
  };
  // The name and the thumbprint are read independently: losing one keeps the other, and the status
  // stays 0.
  for (const Row& row : rows) {
    Reset();
    row.arrange(trust);
    const FileSignature result = Check();
    EXPECT_EQ(result.Status, 0) << row.name;
    EXPECT_EQ(result.SignerName, row.signerName) << row.name;
    EXPECT_EQ(result.Thumbprint, row.thumbprint) << row.name;
    ExpectStateClosed();
  }
}

// Each row unbinds one of the five entry points. The check then returns
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) with empty signer fields and makes no call, not even
// WinVerifyTrust.
TEST_F(FileCheck, AnUnboundEntryPointFailsTheCheckWithoutCallingAny) {
  struct Row {
    const char* name;
    void (*unbind)(TrustEntryPoints&);
  };
  const Row rows[] = {
      {"WinVerifyTrust", [](TrustEntryPoints& t) { t.WinVerifyTrust = nullptr; }},
      {"ProviderData", [](TrustEntryPoints& t) { t.WTHelperProvDataFromStateData = nullptr; }},
      {"Signer", [](TrustEntryPoints& t) { t.WTHelperGetProvSignerFromChain = nullptr; }},
      {"Name", [](TrustEntryPoints& t) { t.CertGetNameStringW = nullptr; }},
      {"Thumbprint", [](TrustEntryPoints& t) { t.CertGetCertificateContextProperty = nullptr; }},
  };
  for (const Row& row : rows) {
    Reset();
    TrustEntryPoints partial = FakeEntryPoints();
    row.unbind(partial);
    const FileSignature result = CheckFileSignature(partial, kPath, kFile);
    EXPECT_EQ(result.Status, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)) << row.name;
    EXPECT_EQ(result.SignerName, L"") << row.name;
    EXPECT_EQ(result.Thumbprint, L"") << row.name;
    EXPECT_EQ(Calls(), "") << row.name;
  }
}

}  // namespace
