// The seam's signature check on the system's own trust services, on files signed at build time
// (make_signed_fixtures.sh): what the check answers for each kind of file, and that it judges the
// file the stream holds open.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "sysinfo/platform.h"
#include "sysinfo/win32/tests/win32_test_files.h"
#include "tests/support/trust_test_support.h"

namespace {

// The system's answers, as the seam hands them on.
constexpr std::uint32_t kTrusted = 0;
constexpr std::uint32_t kNoSignature = 0x800B0100u;     // TRUST_E_NOSIGNATURE
constexpr std::uint32_t kExpired = 0x800B0101u;         // CERT_E_EXPIRED
constexpr std::uint32_t kUntrustedRoot = 0x800B0109u;   // CERT_E_UNTRUSTEDROOT
constexpr std::uint32_t kBadDigest = 0x80096010u;       // TRUST_E_BAD_DIGEST

std::wstring Fixtures() { return ProgramDirectory() + L"signature_fixtures\\"; }
std::u16string Fixture(const wchar_t* name) { return U16(Fixtures() + name); }

// What the fixture script wrote of a signer (NAME.txt): its common name and the SHA-1 fingerprint
// openssl computed of its certificate.
struct Signer {
  std::u16string Name;
  std::u16string Thumbprint;
};

Signer SignerOf(const wchar_t* name) {
  std::ifstream in(std::filesystem::path(Fixtures() + name + L".txt"), std::ios::binary);
  std::string commonName, fingerprint;
  std::getline(in, commonName);
  std::getline(in, fingerprint);
  std::wstring wide(commonName.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, commonName.data(), static_cast<int>(commonName.size()),
                                                      wide.data(), static_cast<int>(wide.size()))));
  return {U16(wide), U16(std::wstring(fingerprint.begin(), fingerprint.end()))};
}

std::string Hex(std::uint32_t status) {
  char text[16];
  snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(status));
  return text;
}

// The check of the file `opened`, opened as a run opens an installer, under the name `named`.
SignatureFacts Check(const wchar_t* opened, const wchar_t* named) {
  Platform& os = Platform::Current();
  const std::unique_ptr<ReadStream> file = os.OpenRead(Fixture(opened));
  return os.CheckSignature(*file, Fixture(named));
}

// The answer, and the signer unless it is nullopt (what the system reads is not known).
void ExpectFacts(const SignatureFacts& facts, std::uint32_t status, const std::optional<Signer>& signer,
                 const std::string& what) {
  EXPECT_EQ(Hex(facts.Status), Hex(status)) << what;
  if (!signer) return;
  EXPECT_EQ(facts.SignerName, signer->Name) << what;
  EXPECT_EQ(facts.Thumbprint, signer->Thumbprint) << what;
}

// What the check reads of a changed image: Wine's check stops at the digest, before it reads the
// signer; what Windows reads then is not asserted.
std::optional<Signer> SignerOfAChangedImage() {
  return RunningOnWine() ? std::optional<Signer>(Signer{}) : std::nullopt;
}

TEST(Signature, TheFixturesNameTheirSigners) {
  // Without them every comparison below could pass on empty text.
  for (const wchar_t* name : {L"signed", L"expired"}) {
    const Signer signer = SignerOf(name);
    EXPECT_FALSE(signer.Name.empty());
    EXPECT_EQ(signer.Thumbprint.size(), 40u);
    EXPECT_EQ(signer.Thumbprint.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
  }
  EXPECT_NE(SignerOf(L"signed").Thumbprint, SignerOf(L"expired").Thumbprint);
}

// Windows trusts a chain only up to a root of its trusted root store, and refuses a certificate
// that expired before a signature without a time stamp, and a changed image. Wine 8 takes any
// root and any validity period: it checks the image digest alone.
TEST(Signature, CountsWithATrustedRootAnIntactImageAndAValidCertificateAndNamesTheSigner) {
  const Signer signer = SignerOf(L"signed");
  const Signer expiredSigner = SignerOf(L"expired");
  const bool wine = RunningOnWine();

  // The signer is read from the signature even when the chain is not trusted.
  ExpectFacts(Check(L"signed.dll", L"signed.dll"), wine ? kTrusted : kUntrustedRoot, signer, "root not trusted yet");

  TrustedTestRoot root(Fixtures() + L"root.cer");
  ASSERT_TRUE(root.installed());
  struct Row {
    const wchar_t* file;
    std::uint32_t status;
    std::optional<Signer> signer;
  };
  const Row rows[] = {
      {L"unsigned.dll", kNoSignature, Signer{}},
      {L"signed.dll", kTrusted, signer},
      {L"tampered.dll", kBadDigest, SignerOfAChangedImage()},
      {L"expired.dll", wine ? kTrusted : kExpired, expiredSigner},
  };
  for (const Row& row : rows) {
    ExpectFacts(Check(row.file, row.file), row.status, row.signer,
                "root trusted: " + std::string(row.file, row.file + wcslen(row.file)));
  }
}

TEST(Signature, JudgesTheFileTheStreamHoldsOpen) {
  TrustedTestRoot root(Fixtures() + L"root.cer");
  ASSERT_TRUE(root.installed());
  const Signer signer = SignerOf(L"signed");
  // The name says one file, the handle reads another: the handle's file is judged.
  ExpectFacts(Check(L"signed.dll", L"unsigned.dll"), kTrusted, signer, "signed file opened, unsigned named");
  ExpectFacts(Check(L"unsigned.dll", L"signed.dll"), kNoSignature, Signer{}, "unsigned file opened, signed named");
  ExpectFacts(Check(L"tampered.dll", L"signed.dll"), kBadDigest, SignerOfAChangedImage(),
              "tampered file opened, signed named");
}

TEST(Signature, LeavesTheStreamWhereItWas) {
  Platform& os = Platform::Current();
  const std::unique_ptr<ReadStream> file = os.OpenRead(Fixture(L"signed.dll"));
  for (std::uint64_t position : {std::uint64_t{0}, std::uint64_t{2}, file->Size() / 2, file->Size()}) {
    file->Seek(position);
    os.CheckSignature(*file, Fixture(L"signed.dll"));
    EXPECT_EQ(file->Position(), position);
  }
  file->Seek(0);
  char magic[2] = {};
  EXPECT_EQ(file->Read(magic, 2), 2u);
  EXPECT_EQ(std::string(magic, 2), "MZ");
}

}  // namespace
