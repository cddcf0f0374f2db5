// A machine profile: the kind of machine a package tree is planned for. It names the Windows
// release and service pack, the processor architecture, whether the 32-bit Korvel runs on 64-bit
// Windows, the user's language, environment variables and the files the machine holds with
// their version texts and MD5 digests.
//
// A profile is an XML file read with Korvel's own XML library (so the same rules hold: nothing
// before the root element, every value quoted):
//
//   <profile name="Windows 7 SP1, 64-bit, English" release="win7-sp1" arch="x64" language="1033">
//     <environment name="computername" value="PC042"/>
//     <file path="%windir%\system32\msvcr100.dll" version="10.0.40219.325"
//           md5="0123456789abcdef0123456789abcdef"/>
//     <folder path="C:\Program Files\Tools"/>
//     <registry root="HKLM" view="64" key="Software\Vendor\Tool" name="Version" type="REG_SZ" data="2.5"/>
//     <msi code="{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}" version="1.2.3"/>
//   </profile>
//
// Every profile has kernel32.dll, ntdll.dll, user32.dll, msiexec.exe and shutdown.exe in
// %windir%\system32, versioned with the release's reference version.
// "wow64" (default "1" on 64-bit architectures) says whether Korvel runs as a 32-bit program on
// 64-bit Windows, as the shipped build does; "0" plans the 64-bit build. The environment starts
// with the variables every Windows of the release has (systemdrive, windir, programfiles, ...);
// "environment" elements add or replace them. A file's path may use them.
//
// A "registry" element gives a key (root HKLM, HKCU, HKCR or HKU, short or spelled out; key the
// subkey) in the view "view" names ("32", "64"; without it the native one; a 32-bit Windows has one
// registry), and with "name" a value in it: "type" REG_SZ (the default), REG_EXPAND_SZ,
// REG_MULTI_SZ (its strings separated by the two characters "\0"), REG_DWORD or REG_QWORD (a
// decimal number, or hexadecimal after "0x"), or REG_BINARY (hexadecimal digits, two per byte);
// "data" the value. An "msi" element gives a Windows Installer product installed on the machine:
// its product code ("{GUID}") and version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sysinfo/platform.h"

struct ProfileFile {
  std::u16string Path;     // environment variables expanded
  std::u16string Version;  // the version resource's text; empty: the file has none
  std::u16string MD5;      // 32 hexadecimal digits; empty: unknown (the file reads as empty)
};

// A registry key, or a value in it when Name is given.
struct ProfileRegistryEntry {
  RegistryRoot Root = RegistryRoot::LocalMachine;
  RegistryView View = RegistryView::Native;
  std::u16string Key;
  std::optional<std::u16string> Name;
  RegistryValue Value;  // its type and data as the seam reads them (platform.h)
};

struct ProfileProduct {
  std::u16string Code;  // the product code in upper case
  std::u16string Version;
};

struct MachineProfile {
  std::u16string Name;
  std::u16string Release;              // a name of Releases()
  SystemVersion Version;               // what the release reports
  std::uint8_t Architecture = 9;       // processor architecture code: 0 x86, 6 IA64, 9 x64
  bool Wow64 = true;
  std::uint32_t Language = 1031;
  std::vector<std::pair<std::u16string, std::u16string>> Environment;  // name, value
  std::vector<ProfileFile> Files;
  std::vector<std::u16string> Folders;
  std::vector<ProfileRegistryEntry> Registry;
  std::vector<ProfileProduct> Products;
};

// The release names a profile may give, with what each reports, in the order of their age.
struct ReleaseRow {
  const char16_t* Name;
  SystemVersion Version;
};
const std::vector<ReleaseRow>& Releases();
std::optional<SystemVersion> ReleaseVersion(const std::u16string& name);

// The architecture code of "x86", "x64" or "ia64" (any case).
std::optional<std::uint8_t> ArchitectureCode(const std::u16string& name);

// A profile built from its parts, with the release's standard environment; raises KorvelError
// ("EProfileError") for an unknown release or architecture.
MachineProfile MakeProfile(const std::u16string& release, const std::u16string& architecture,
                           std::optional<bool> wow64, std::uint32_t language);

// The profile in text, the contents of the file fileName (named in errors). Raises KorvelError
// ("EProfileError") naming the file and what is wrong: no "profile" root element, an unknown
// release or architecture, a language that is no number, an md5 that is not 32 hexadecimal
// digits, a registry element with an unknown root, view or type, without key or with data its
// type cannot hold, an msi element whose code is no product code.
MachineProfile ParseProfile(const std::u16string& text, const std::u16string& fileName);
