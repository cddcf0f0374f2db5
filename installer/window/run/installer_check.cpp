/*
 * Decides whether a row's installer may start, and turns a refusal into the row's result text.
 * CheckInstaller copies the package's expected values into an IntegrityRecord and opens the file
 * once. It hashes the file and checks its signature through that same stream, stopping at the
 * first check that fails. Only when every demanded check holds does the open stream move into
 * Held. RefusalText reads such a record back, using the helpers below to compare signers and
 * thumbprints and to show missing values as a dash.
 */
#include "installer/window/run/installer_check.h"

#include <array>
#include <exception>
#include <utility>

#include "sysinfo/errors.h"
#include "sysinfo/integer_text.h"
#include "sysinfo/number_text.h"
#include "sysinfo/sha256.h"

namespace {

// The SHA-1 thumbprint a package names: exactly 40 hexadecimal digits, either letter case.
bool SameThumbprint(const std::u16string& written, const std::u16string& found) {
  // Both texts are decoded into 20 bytes and the bytes are compared, so a text that fails to
  // decode never matches, not even an identical one.
  std::array<std::uint8_t, 20> wanted{}, seen{};
  return ParseHexBytes(written, wanted.data(), wanted.size()) && ParseHexBytes(found, seen.data(), seen.size()) &&
         wanted == seen;
}

bool SameSigner(const std::u16string& written, const std::u16string& found) {
  Platform& platform = Platform::Current();
  // An empty signer name from the signature never matches, even when the package's value is empty
  // too; otherwise both sides are lowercased before comparing.
  return !found.empty() && platform.LowerCase(written) == platform.LowerCase(found);
}

std::u16string OrDash(const std::optional<std::u16string>& text) {
  // A missing value and an empty one both show as "-".
  return text && !text->empty() ? *text : std::u16string(u"-");
}

}  // namespace

InstallerCheck CheckInstaller(const std::u16string& path, const InstallerIntegrity& wanted) {
  InstallerCheck check;
  // Without a Record or a Held file, the run starts the row without ever opening the file.
  if (!wanted.Demanded()) return check;
  IntegrityRecord& record = check.Record.emplace();
  record.ExpectedSha256 = wanted.Sha256;
  record.ExpectedSigner = wanted.Signer;
  record.ExpectedThumbprint = wanted.Thumbprint;

  Platform& platform = Platform::Current();
  std::unique_ptr<ReadStream> file;
  try {
    // Opening and hashing share one try, so a failure to open and a failure while reading both end
    // as kUnreadableRefused with the exception's message.
    file = platform.OpenRead(path);
    if (wanted.Sha256) record.FoundSha256 = Sha256Hex(StreamSHA256(*file));
  } catch (const std::exception& error) {
    record.ReadError = MessageOf(error);
    record.Refusal = kUnreadableRefused;
    return check;
  }
  if (wanted.Sha256) {
    const std::optional<Sha256Digest> expected = ParseSha256(*wanted.Sha256);
    // The expected text is parsed and written back as hex, so its letter case does not matter; a
    // value that does not parse is refused whatever the file's digest.
    if (!expected || Sha256Hex(*expected) != *record.FoundSha256) {
      record.Refusal = kSha256Refused;
      return check;
    }
  }
  if (wanted.DemandsSignature()) {
    // The signature is checked through the handle that is already open, so it judges the same file
    // that was hashed.
    const SignatureFacts signature = platform.CheckSignature(*file, path);
    record.SignatureStatus = signature.Status;
    record.FoundSigner = signature.SignerName;
    if (wanted.Thumbprint) record.FoundThumbprint = signature.Thumbprint;
    // The trust status must be 0; the signer and the thumbprint are compared only when the package
    // names them.
    const bool holds = signature.Status == 0 && (!wanted.Signer || SameSigner(*wanted.Signer, signature.SignerName)) &&
                       (!wanted.Thumbprint || SameThumbprint(*wanted.Thumbprint, signature.Thumbprint));
    if (!holds) {
      record.Refusal = kSignerRefused;
      return check;
    }
  }
  // Only here does the open file leave the function; on every refusal above, file is destroyed on
  // return and its handle closes.
  check.Held = std::move(file);
  return check;
}

std::u16string RefusalText(const IntegrityRecord& record, const std::u16string& hashText,
                           const std::u16string& signerText) {
  std::u16string expected, found;
  std::u16string text;
  // Each side shows the signer, then the thumbprint when one was demanded; a nonzero trust status
  // is appended, so status 5 with no signer read gives found "- 0x00000005".
  if (record.Refusal == kSignerRefused) {
    text = signerText;
    expected = OrDash(record.ExpectedSigner);
    found = OrDash(record.FoundSigner);
    if (record.ExpectedThumbprint) {
      expected += u" " + OrDash(record.ExpectedThumbprint);
      found += u" " + OrDash(record.FoundThumbprint);
    }
    if (record.SignatureStatus && *record.SignatureStatus != 0) found += u" 0x" + HexText<char16_t>(*record.SignatureStatus, 8);
  } else if (record.ExpectedSha256) {
    text = hashText;
    expected = OrDash(record.ExpectedSha256);
    found = record.ReadError.empty() ? OrDash(record.FoundSha256) : record.ReadError;
  } else {
    text = signerText;
    expected = OrDash(record.ExpectedSigner);
    found = record.ReadError;
  }
  return FillIn(text, {{kExpectedPlaceholder, expected}, {kFoundPlaceholder, found}});
}
