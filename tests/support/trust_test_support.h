// What the tests of the trust check share: whether they run under Wine, whose trust policy
// accepts what Windows refuses, and a test root in the machine's trusted root store. Each test
// program that changes the store runs in a prefix of its own.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool RunningOnWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The certificate of the DER file rootFile in the machine's trusted root store, for the lifetime
// of the object.
class TrustedTestRoot {
public:
  explicit TrustedTestRoot(const std::wstring& rootFile) {
    std::ifstream in(std::filesystem::path(rootFile), std::ios::binary);
    const std::vector<char> der{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (store_ && !der.empty()) {
      CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                       static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &root_);
    }
  }
  ~TrustedTestRoot() {
    if (root_) CertDeleteCertificateFromStore(root_);  // frees the context too
    if (store_) CertCloseStore(store_, 0);
  }
  TrustedTestRoot(const TrustedTestRoot&) = delete;
  TrustedTestRoot& operator=(const TrustedTestRoot&) = delete;
  bool installed() const { return root_ != nullptr; }

private:
  HCERTSTORE store_ = nullptr;
  PCCERT_CONTEXT root_ = nullptr;
};
