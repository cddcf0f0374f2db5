// Registry keys as package checks and machine profiles write them: a root ("HKLM", or spelled out
// "HKEY_LOCAL_MACHINE"; HKCU, HKCR and HKU alike, in any letter case), then a backslash and the
// subkey; and the view a read takes ("32" or "64").
#pragma once

#include <optional>
#include <string>

#include "sysinfo/platform.h"

struct RegistryKeyPath {
  RegistryRoot Root = RegistryRoot::LocalMachine;
  std::u16string Subkey;  // as written after the root's backslash; empty for the root itself
};

// The root that name names (short or spelled out, any ASCII letter case); nothing for any other.
std::optional<RegistryRoot> RegistryRootNamed(const std::u16string& name);
// The root's short name: "HKLM", "HKCU", "HKCR" or "HKU".
std::u16string RegistryRootShortName(RegistryRoot root);
// The root and subkey of "ROOT\subkey" (or of a root alone); nothing when the text before the
// first backslash names no root.
std::optional<RegistryKeyPath> ParseRegistryKeyPath(const std::u16string& path);
// "HKLM\subkey" (the root alone for an empty subkey).
std::u16string RegistryKeyText(const RegistryKeyPath& key);
// The view "32" or "64" names; nothing for any other text.
std::optional<RegistryView> RegistryViewNamed(const std::u16string& text);
