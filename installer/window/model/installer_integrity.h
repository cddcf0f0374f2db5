// What a package says its installer file must be, from the "cmd" element's attributes:
// "sha256" (the file's SHA-256, 64 hexadecimal digits), "signer" (the subject common name of the
// certificate that signed it, without regard to case) and "thumbprint" (that certificate's SHA-1,
// hexadecimal). The run checks them on the file it holds open until the command has ended
// (installer/window/run/installer_check.h).
#pragma once

#include <optional>
#include <string>

struct InstallerIntegrity {
  // Each as written; none when the attribute is missing. A present but empty or malformed value
  // is kept: it fails when checked, and never passes silently.
  std::optional<std::u16string> Sha256;
  std::optional<std::u16string> Signer;
  std::optional<std::u16string> Thumbprint;

  // True when the package names anything to check: a digest or a signer (by name or thumbprint).
  bool Demanded() const { return Sha256 || Signer || Thumbprint; }
  // True when the package asks for a valid signature.
  bool DemandsSignature() const { return Signer || Thumbprint; }
};
