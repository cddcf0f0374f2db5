// The check a row's installer passes right before its command starts, when its package names what
// the file must be (installer/window/model/installer_integrity.h).
//
// The installer (the program, or the ".msi" handed to msiexec.exe) is opened for reading with
// sharing for readers only (Platform::OpenRead): while that handle is open, no one can write to
// the file, rename it, delete it or put another file in its place. The SHA-256 is computed from
// that handle, the signature is checked on the file it holds, and the run keeps it open until the
// command has ended, so the file that was checked is the file that runs, from the first byte the
// installer reads to its last. A row that names nothing to check is started as it always was,
// without opening its file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "installer/texts/message_table.h"
#include "installer/window/model/installer_integrity.h"
#include "installer/window/run/run_record.h"
#include "sysinfo/platform.h"

// What the check found, and the open file when the command may start.
struct InstallerCheck {
  // The installer, open for as long as this object keeps it: the run releases it when the
  // command has ended. None when nothing was demanded or the check refused the file.
  std::unique_ptr<ReadStream> Held;
  // What the result file records; none when the package named nothing to check.
  std::optional<IntegrityRecord> Record;

  bool Refused() const { return Record && !Record->Refusal.empty(); }
};

// Checks the installer at path against wanted: first the SHA-256 (the digest of the whole file
// must equal "sha256"; a value that is not exactly 64 hexadecimal digits never matches), then
// the signature (the trust check must pass, the signing certificate's common name must equal
// "signer" without regard to case, and its SHA-1 must equal "thumbprint" without regard to case);
// the first that fails refuses the file. A file that cannot be opened or read that way is
// refused too. Raises nothing.
InstallerCheck CheckInstaller(const std::u16string& path, const InstallerIntegrity& wanted);

// The result text of a refused row: the message table's text for the check that failed (hashText
// for the SHA-256 and for a file that cannot be read when a digest was demanded, signerText
// otherwise), its kExpectedPlaceholder and kFoundPlaceholder replaced by what the record says:
// the values as written, and the digest, or the signer (with the thumbprint when one was
// demanded, and the trust check's verdict in hexadecimal when it failed), or why the file could
// not be read. A missing value shows as "-".
std::u16string RefusalText(const IntegrityRecord& record, const std::u16string& hashText,
                           const std::u16string& signerText);
