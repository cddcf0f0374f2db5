// KP118, KP119, KP120: what a cmd element says its installer file must be ("sha256", "signer",
// "thumbprint"), read as the loader reads it, and the installer file of the tree it is held to.
#include "installer/startup/package_loader.h"
#include "planner/lint/file_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

namespace {

constexpr std::size_t kThumbprintDigits = 40;  // a SHA-1 digest

}  // namespace

Sha256Digest ReadInstaller(const std::u16string& path, SignatureFacts* signature) {
  Platform& platform = Platform::Current();
  const std::unique_ptr<ReadStream> stream = platform.OpenRead(path);
  const Sha256Digest digest = StreamSHA256(*stream);
  if (signature != nullptr) *signature = platform.CheckSignature(*stream, path);
  return digest;
}

void LintIntegrity(LocatedDocument& document, TXMLNode& cmd, const PackageText& text, FileReport& report) {
  const InstallerIntegrity written = IntegrityOf(&cmd);
  if (!written.Demanded()) {
    report.Add("KP120", document.NameOf(&cmd),
               "cmd names no sha256, signer or thumbprint: Korvel starts its installer unchecked, and under "
               "/requireintegrity does not offer it");
    return;
  }
  // The values as the loader reads them, after its replacements in the whole text.
  const auto read = [&](const std::optional<std::u16string>& value) { return text.WithFolders(value.value_or(u"")); };
  const std::optional<std::u16string> sha256 = read(written.Sha256), thumbprint = read(written.Thumbprint);
  if (!sha256 || !thumbprint) return;  // too large for the loader: nothing is read

  if (written.Thumbprint && !HexDigits(*thumbprint, kThumbprintDigits)) {
    report.Add("KP119", document.ValueOf(&cmd, u"thumbprint"),
               "thumbprint " + Quoted(*thumbprint) + " is not 40 hexadecimal digits (it has " +
                   std::to_string(thumbprint->size()) +
                   " characters): no certificate has it, so Korvel never starts the installer");
  }
  if (!written.Sha256) return;
  const std::optional<Sha256Digest> expected = ParseSha256(*sha256);
  if (!expected) {
    report.Add("KP119", document.ValueOf(&cmd, u"sha256"),
               "sha256 " + Quoted(*sha256) + " is not 64 hexadecimal digits (it has " + std::to_string(sha256->size()) +
                   " characters): no file has it, so Korvel never starts the installer");
    return;
  }
  const std::optional<std::u16string> path = InstallerInTree(cmd, text);
  if (!path || !Platform::Current().FileExists(*path)) return;  // KP114 tells of a missing one
  Sha256Digest found;
  try {
    found = ReadInstaller(*path);
  } catch (const KorvelError&) {
    return;  // held open or unreadable: there is nothing to compare
  }
  if (found == *expected) return;
  report.Add("KP118", document.ValueOf(&cmd, u"sha256"),
             "sha256 " + Quoted(*sha256) + " does not match the installer file " + Quoted(*path, 260) + ", whose SHA-256 is " +
                 ToUtf8(Sha256Hex(found)) +
                 ": Korvel's check before the start fails and the installer does not run (KorvelPlan hash gives "
                 "the value to write)");
}
