/*
 * Tests CheckInstaller and RefusalText against a FakePlatform that each test installs through
 * ScopedPlatform. A table of cases writes the bytes "abc" to one fixed path and may give it a
 * signature. Each case checks one of two outcomes: the check passes and the file stays held open,
 * or the record carries the expected refusal and the file is let go. In both outcomes the demanded
 * digest, signer and thumbprint are copied into the record. Separate tests cover a check that
 * demands nothing, files that cannot be opened, the digest being checked before the signature, and
 * what a hold blocks; RefusalText is checked by filling two templates from hand-built records.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/window/run/installer_check.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "tests/support/known_digests.h"

namespace {

// The installer path on the fake machine; every table case writes "abc" here before the check.
const std::u16string kInstaller = u"C:\\P\\setup.exe";
// Joining the narrow ABC_SHA256 literal to u"" makes it a UTF-16 literal; the tests expect it as
// the found digest of the bytes "abc".
const std::u16string kAbcDigest = u"" ABC_SHA256;
// A 40-digit upper-case hex thumbprint, the one both fixed signatures below report.
const std::u16string kThumbprint = u"0123456789ABCDEF0123456789ABCDEF01234567";

// Raises only ASCII a to z by subtracting 32 (for example 'a', 97, becomes 'A', 65) and keeps
// every other character, which is enough for a hex digest.
std::u16string Upper(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return text;
}

// One table row: Name becomes the gtest case name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P, and Wanted is what CheckInstaller is asked to demand.
struct CheckCase {
  const char* Name;
  InstallerIntegrity Wanted;
  std::optional<SignatureFacts> Signature;  // none: the file is unsigned
  // Compared by content with Record->Refusal, so a row names one of the refusal constants such as
  // kSha256Refused.
  const char16_t* Refusal;                  // nullptr: the check passes
};

class InstallerCheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
  FakePlatform machine;
  // Declared after machine, so it is built after the fake it refers to and destroyed before it.
  ScopedPlatform installed{machine};
};

TEST_P(InstallerCheckTest, PassesOrRefusesAndHoldsTheFileOnlyWhenItMayStart) {
  const CheckCase& c = GetParam();
  machine.AddFile(kInstaller, "abc");
  // Without SetSignature the fake file stays unsigned, which is what std::nullopt in a row stands
  // for.
  if (c.Signature) machine.SetSignature(kInstaller, *c.Signature);
  InstallerCheck check = CheckInstaller(kInstaller, c.Wanted);
  // Every row demands something, so a record must exist; ASSERT ends the case before Record is
  // dereferenced below.
  ASSERT_TRUE(check.Record);
  if (c.Refusal == nullptr) {
    EXPECT_FALSE(check.Refused()) << ToUtf8(check.Record->Refusal);
    EXPECT_TRUE(check.Held);
    // The hold is checked twice: as the check reports it and as the fake machine sees it.
    EXPECT_TRUE(machine.HeldOpen(kInstaller));
  } else {
    EXPECT_EQ(check.Record->Refusal, c.Refusal);
    EXPECT_FALSE(check.Held);
    EXPECT_FALSE(machine.HeldOpen(kInstaller)) << "a refused file is let go at once";
  }
  // The demanded values are copied in whether the check passed or was refused, so a refusal text
  // can name what was expected.
  EXPECT_EQ(check.Record->ExpectedSha256, c.Wanted.Sha256);
  EXPECT_EQ(check.Record->ExpectedSigner, c.Wanted.Signer);
  EXPECT_EQ(check.Record->ExpectedThumbprint, c.Wanted.Thumbprint);
  // The digest is that of the file whenever one was asked for, also when it does not match.
  if (c.Wanted.Sha256) {
    EXPECT_EQ(check.Record->FoundSha256, kAbcDigest);
  }
}

// Status 0 with the signer name and thumbprint that the matching rows ask for.
const SignatureFacts kTrusted{0, u"Contoso Ltd", kThumbprint};
// Same name and thumbprint as kTrusted, with only the status changed, so rows using it show that a
// non-zero status is refused even when the name and thumbprint match.
const SignatureFacts kUntrusted{0x800B0109u, u"Contoso Ltd", kThumbprint};  // CERT_E_UNTRUSTEDROOT
// Each entry spoils the good digest in one way, in row order: a digit dropped, a digit added, a
// leading blank, "0x" over the first two digits (the length stays the same), empty, and the last
// digit replaced by a non-hex 'g'.
const std::u16string kMalformedDigests[] = {kAbcDigest.substr(1), kAbcDigest + u"0", u" " + kAbcDigest,
                                            u"0x" + kAbcDigest.substr(2), u"", kAbcDigest.substr(0, 63) + u"g"};

// Digests compare without regard to case but must otherwise be exact; a signer name compares
// without regard to case and in full; a thumbprint alone suffices, also without regard to case,
// but may not contain blanks. An unsigned file, a non-zero status or an empty signer name is
// always refused. When both a digest and a signer are demanded, the refusal names whichever one
// failed.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerCheckTest,
    ::testing::Values(
        CheckCase{"DigestMatches", {kAbcDigest, {}, {}}, {}, nullptr},
        CheckCase{"DigestInUpperCaseMatches", {Upper(kAbcDigest), {}, {}}, {}, nullptr},
        CheckCase{"DigestDiffersInOneDigit", {u"ca7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", {}, {}},
                  {}, kSha256Refused},
        CheckCase{"DigestOneDigitShort", {kMalformedDigests[0], {}, {}}, {}, kSha256Refused},
        CheckCase{"DigestOneDigitLong", {kMalformedDigests[1], {}, {}}, {}, kSha256Refused},
        CheckCase{"DigestWithBlank", {kMalformedDigests[2], {}, {}}, {}, kSha256Refused},
        CheckCase{"DigestWithPrefix", {kMalformedDigests[3], {}, {}}, {}, kSha256Refused},
        CheckCase{"DigestEmpty", {kMalformedDigests[4], {}, {}}, {}, kSha256Refused},
        CheckCase{"DigestWithNonHexDigit", {kMalformedDigests[5], {}, {}}, {}, kSha256Refused},
        CheckCase{"SignerMatchesWithoutRegardToCase", {{}, u"CONTOSO ltd", {}}, kTrusted, nullptr},
        CheckCase{"SignerDiffers", {{}, u"Fabrikam", {}}, kTrusted, kSignerRefused},
        CheckCase{"SignerIsOnlyAPrefix", {{}, u"Contoso", {}}, kTrusted, kSignerRefused},
        CheckCase{"SignerOfAnUntrustedChain", {{}, u"Contoso Ltd", {}}, kUntrusted, kSignerRefused},
        CheckCase{"SignerOfAnUnsignedFile", {{}, u"Contoso Ltd", {}}, std::nullopt, kSignerRefused},
        CheckCase{"EmptySignerOfAnUnsignedFile", {{}, u"", {}}, SignatureFacts{0, u"", u""}, kSignerRefused},
        CheckCase{"ThumbprintInLowerCaseMatches", {{}, u"Contoso Ltd", u"0123456789abcdef0123456789abcdef01234567"},
                  kTrusted, nullptr},
        CheckCase{"ThumbprintAloneMatches", {{}, {}, kThumbprint}, kTrusted, nullptr},
        CheckCase{"ThumbprintDiffers", {{}, u"Contoso Ltd", u"1123456789ABCDEF0123456789ABCDEF01234567"}, kTrusted,
                  kSignerRefused},
        CheckCase{"ThumbprintWithBlanks", {{}, {}, u"01 23 45 67 89 AB CD EF 01 23 45 67 89 AB CD EF 01 23 45 67"},
                  kTrusted, kSignerRefused},
        CheckCase{"ThumbprintAloneOfAnUntrustedChain", {{}, {}, kThumbprint}, kUntrusted, kSignerRefused},
        CheckCase{"DigestAndSignerBothHold", {kAbcDigest, u"Contoso Ltd", {}}, kTrusted, nullptr},
        CheckCase{"DigestHoldsSignerDoesNot", {kAbcDigest, u"Fabrikam", {}}, kTrusted, kSignerRefused},
        CheckCase{"SignerHoldsDigestDoesNot", {kAbcDigest.substr(1) + u"0", u"Contoso Ltd", {}}, kTrusted,
                  kSha256Refused}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.Name); });

// Nothing is demanded, so no record comes back and the path, which does not exist, causes no
// refusal.
TEST(InstallerCheck, NothingDemandedLeavesTheFileAlone) {
  FakePlatform machine;
  ScopedPlatform installed{machine};
  InstallerCheck check = CheckInstaller(u"C:\\P\\missing.exe", InstallerIntegrity{});
  EXPECT_FALSE(check.Record);
  EXPECT_FALSE(check.Refused());
  EXPECT_FALSE(check.Held);
}

// A missing file and a file locked for writing fail in the same way, whether a digest or a signer
// was demanded.
TEST(InstallerCheck, AFileThatCannotBeOpenedIsRefusedWithTheSystemsReason) {
  FakePlatform machine;
  ScopedPlatform installed{machine};
  machine.AddFile(u"C:\\P\\locked.exe", "abc");
  // The lock makes the check's open of this file fail.
  machine.LockForWriting(u"C:\\P\\locked.exe");
  for (const std::u16string path : {u"C:\\P\\missing.exe", u"C:\\P\\locked.exe"}) {
    for (const InstallerIntegrity& wanted : {InstallerIntegrity{kAbcDigest, {}, {}}, InstallerIntegrity{{}, u"X", {}}}) {
      InstallerCheck check = CheckInstaller(path, wanted);
      ASSERT_TRUE(check.Refused()) << ToUtf8(path);
      EXPECT_EQ(check.Record->Refusal, kUnreadableRefused);
      // The system's error text must contain the path, so the refusal shows which file could not
      // be read.
      EXPECT_NE(check.Record->ReadError.find(path), std::u16string::npos) << ToUtf8(check.Record->ReadError);
      // Nothing was read, so no digest is recorded.
      EXPECT_FALSE(check.Record->FoundSha256);
      EXPECT_FALSE(check.Held);
    }
  }
}

TEST(InstallerCheck, TheSignatureIsNotAskedForWhenTheDigestFailed) {
  FakePlatform machine;
  ScopedPlatform installed{machine};
  // "abd" differs from "abc", so the digest fails; the test then shows that neither the signer nor
  // the status was looked up afterwards.
  machine.AddFile(kInstaller, "abd");
  machine.SetSignature(kInstaller, kTrusted);
  InstallerCheck check = CheckInstaller(kInstaller, {kAbcDigest, u"Contoso Ltd", {}});
  ASSERT_TRUE(check.Refused());
  EXPECT_EQ(check.Record->Refusal, kSha256Refused);
  EXPECT_FALSE(check.Record->FoundSigner);
  EXPECT_FALSE(check.Record->SignatureStatus);
}

TEST(InstallerCheck, WhileHeldTheFileCannotBeReplacedRemovedOrRenamedButStillRead) {
  FakePlatform machine;
  ScopedPlatform installed{machine};
  machine.AddFile(kInstaller, "abc");
  {
    // The check lives until the end of this block, and the hold lasts just as long.
    InstallerCheck check = CheckInstaller(kInstaller, {kAbcDigest, {}, {}});
    ASSERT_TRUE(check.Held);
    EXPECT_THROW(machine.CreateForWriting(kInstaller), EFCreateError);
    // A non-empty result from RenameReplacing means the rename was refused, in both directions.
    EXPECT_FALSE(machine.RenameReplacing(kInstaller, u"C:\\P\\other.exe").empty());
    machine.AddFile(u"C:\\P\\evil.exe", "evil");
    EXPECT_FALSE(machine.RenameReplacing(u"C:\\P\\evil.exe", kInstaller).empty());
    // The removal does not take effect while the file is held: it stays in use, readable and
    // unchanged.
    machine.RemoveFile(kInstaller);
    EXPECT_TRUE(machine.FileInUse(kInstaller));
    EXPECT_NO_THROW(machine.OpenRead(kInstaller)) << "readers (the installer itself) may still open it";
    EXPECT_EQ(machine.FileBytes(kInstaller), "abc");
  }
  // Leaving the block destroys check, which releases the hold.
  EXPECT_FALSE(machine.HeldOpen(kInstaller));
  machine.RemoveFile(kInstaller);
  EXPECT_FALSE(machine.FileExists(kInstaller)) << "once let go the file is free again";
}

struct TextCase {
  const char* Name;
  IntegrityRecord Record;
  const char16_t* Text;
};

class RefusalTextTest : public ::testing::TestWithParam<TextCase> {};

// The first template is used for digest refusals and for unreadable files with a digest demand;
// the second is used for signer refusals and for unreadable files with only a signer demand. Every
// %found% in a template is filled, not only the first one.
TEST_P(RefusalTextTest, NamesWhatWasExpectedAndWhatWasFound) {
  EXPECT_EQ(ToUtf8(RefusalText(GetParam().Record, u"H[%expected%|%found%]", u"S[%expected%|%found%] %found%")),
            ToUtf8(GetParam().Text));
}

// Only the refusal is set; the other fields keep their defaults until each case fills them in.
IntegrityRecord Record(const char16_t* refusal) {
  IntegrityRecord record;
  record.Refusal = refusal;
  return record;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTextTest,
    ::testing::Values(
        TextCase{"DigestMismatch",
                 [] {
                   IntegrityRecord r = Record(kSha256Refused);
                   r.ExpectedSha256 = u"aa";
                   r.FoundSha256 = u"bb";
                   return r;
                 }(),
                 u"H[aa|bb]"},
        TextCase{"EmptyDigestShowsAsDash",
                 [] {
                   IntegrityRecord r = Record(kSha256Refused);
                   // An empty expected value is shown as "-".
                   r.ExpectedSha256 = u"";
                   r.FoundSha256 = u"bb";
                   return r;
                 }(),
                 u"H[-|bb]"},
        TextCase{"UnreadableWithDigest",
                 [] {
                   IntegrityRecord r = Record(kUnreadableRefused);
                   r.ExpectedSha256 = u"aa";
                   // For an unreadable file, %found% is filled from ReadError.
                   r.ReadError = u"gone";
                   return r;
                 }(),
                 u"H[aa|gone]"},
        TextCase{"UnreadableWithSigner",
                 [] {
                   IntegrityRecord r = Record(kUnreadableRefused);
                   r.ExpectedSigner = u"Contoso";
                   r.ReadError = u"gone";
                   return r;
                 }(),
                 u"S[Contoso|gone] gone"},
        TextCase{"SignerMismatch",
                 [] {
                   IntegrityRecord r = Record(kSignerRefused);
                   r.ExpectedSigner = u"Contoso";
                   r.FoundSigner = u"Fabrikam";
                   // With status 0 and no thumbprint demanded, the found part is the signer name
                   // alone.
                   r.SignatureStatus = 0;
                   return r;
                 }(),
                 u"S[Contoso|Fabrikam] Fabrikam"},
        TextCase{"UnsignedWithThumbprint",
                 [] {
                   IntegrityRecord r = Record(kSignerRefused);
                   r.ExpectedSigner = u"Contoso";
                   r.FoundSigner = u"";
                   r.ExpectedThumbprint = u"AB";
                   r.FoundThumbprint = u"";
                   // Here the expected part joins the signer and thumbprint with a blank; the
                   // found part is the signer, the thumbprint and the status in 0x hex, and each
                   // empty value is shown as "-".
                   r.SignatureStatus = 0x800B0100u;
                   return r;
                 }(),
                 u"S[Contoso AB|- - 0x800B0100] - - 0x800B0100"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.Name); });

}  // namespace
