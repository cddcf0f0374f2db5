/*
 * Builds MachineProfile values either from a release name, architecture, WOW64 choice and language
 * (MakeProfile) or from a profile XML text (ParseProfile). ParseProfile calls MakeProfile with the
 * root element's attributes and then adds the child elements. MakeProfile looks the release up in
 * the fixed Releases table, fills the release's standard environment and adds five system files
 * versioned as TEmulatedOS identifies the release. ParseProfile applies every environment element
 * before it expands any file or folder path, and it converts registry data to the text the
 * platform seam reads.
 */
#include "planner/profile/machine_profile.h"

#include <algorithm>
#include <vector>

#include "sysinfo/ascii_case.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "sysinfo/integer_text.h"
#include "sysinfo/number_text.h"
#include "sysinfo/os_info.h"
#include "sysinfo/product_code.h"
#include "sysinfo/registry_key_path.h"
#include "xml/XMLLibLite.h"

namespace {

constexpr std::uint32_t kWorkstation = 1, kServer = 3;

// Prefixes the file name only when one is known; MakeProfile passes none, and ParseProfile adds
// the name when it rethrows.
[[noreturn]] void Fail(const std::u16string& fileName, const std::u16string& what) {
  throw KorvelError(u"EProfileError", (fileName.empty() ? u"" : fileName + u": ") + what);
}

// Accepts exactly 32 hexadecimal digits in either case, so an empty text fails and callers check
// for empty first.
bool IsHexDigest(const std::u16string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
         });
}

// Names match without regard to ASCII case, and a match keeps its first spelling and only takes
// the new value, so "ComputerName" replaces the value of "computername" instead of adding a second
// variable.
void SetVariable(MachineProfile& profile, const std::u16string& name, const std::u16string& value) {
  const std::u16string key = AsciiLowered(name);
  for (auto& variable : profile.Environment) {
    if (AsciiLowered(variable.first) == key) {
      variable.second = value;
      return;
    }
  }
  profile.Environment.emplace_back(name, value);
}

// The variables every installation of the release has, on its system drive C:.
void StandardEnvironment(MachineProfile& profile) {
  // Any non-x86 code counts as 64-bit, IA64 included, and Wow64 then picks the x86 Program Files
  // folders a 32-bit process sees.
  const bool is64 = profile.Architecture != 0;
  // Major versions below 6 (the 2000, XP and 2003 rows) get the Documents and Settings layout and
  // no programdata variable.
  const bool xp = profile.Version.Major < 6;
  SetVariable(profile, u"systemdrive", u"C:");
  SetVariable(profile, u"systemroot", u"C:\\Windows");
  SetVariable(profile, u"windir", u"C:\\Windows");
  SetVariable(profile, u"computername", u"PLAN");
  SetVariable(profile, u"programfiles", is64 && profile.Wow64 ? u"C:\\Program Files (x86)" : u"C:\\Program Files");
  SetVariable(profile, u"commonprogramfiles",
              is64 && profile.Wow64 ? u"C:\\Program Files (x86)\\Common Files" : u"C:\\Program Files\\Common Files");
  if (is64) {
    SetVariable(profile, u"programfiles(x86)", u"C:\\Program Files (x86)");
    SetVariable(profile, u"programw6432", u"C:\\Program Files");
    SetVariable(profile, u"commonprogramw6432", u"C:\\Program Files\\Common Files");
  }
  SetVariable(profile, u"allusersprofile", xp ? u"C:\\Documents and Settings\\All Users" : u"C:\\ProgramData");
  if (!xp) SetVariable(profile, u"programdata", u"C:\\ProgramData");
  SetVariable(profile, u"temp", xp ? u"C:\\Documents and Settings\\Admin\\Local Settings\\Temp"
                                   : u"C:\\Users\\Admin\\AppData\\Local\\Temp");
}

// The registry's value types (RegistryValue, sysinfo/platform.h).
constexpr std::uint32_t kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7, kRegQword = 11;

// Maps a lower-case type name to its value type; ParseRegistryEntry compares the lowered type
// attribute against Name.
struct RegistryTypeName {
  const char16_t* Name;  // lower case
  std::uint32_t Type;
};
constexpr RegistryTypeName kRegistryTypes[] = {
    {u"reg_sz", kRegSz},       {u"reg_expand_sz", kRegExpandSz}, {u"reg_binary", kRegBinary},
    {u"reg_dword", kRegDword}, {u"reg_multi_sz", kRegMultiSz},   {u"reg_qword", kRegQword},
};

// A REG_DWORD's or REG_QWORD's data: decimal digits, or hexadecimal ones after "0x", within limit.
std::optional<std::uint64_t> RegistryNumber(const std::u16string& data, std::uint64_t limit) {
  // A hex prefix needs at least one digit after it: "0x" alone is read as decimal and fails on the
  // x, and empty data fails at the size check.
  const bool hex = data.size() > 2 && data[0] == u'0' && (data[1] == u'x' || data[1] == u'X');
  const std::size_t start = hex ? 2 : 0;
  const std::uint64_t base = hex ? 16 : 10;
  if (data.size() <= start) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = start; i < data.size(); ++i) {
    const char16_t c = AsciiLower(data[i]);
    std::uint64_t digit;
    if (c >= u'0' && c <= u'9') digit = static_cast<std::uint64_t>(c - u'0');
    else if (hex && c >= u'a' && c <= u'f') digit = static_cast<std::uint64_t>(c - u'a' + 10);
    else return std::nullopt;
    // Rejects before multiplying whenever value * base + digit would pass limit. For REG_DWORD
    // "4294967296" the last digit 6 meets value 429496729 against (4294967295 - 6) / 10 =
    // 429496728, so it fails; "4294967295" passes with 429496729 against 429496729.
    if (value > (limit - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

// The text the seam reads of a value of this type written as data; nothing when the type cannot
// hold it.
std::optional<std::u16string> RegistryText(std::uint32_t type, const std::u16string& data) {
  switch (type) {
    case kRegDword:
    case kRegQword: {
      const std::optional<std::uint64_t> number = RegistryNumber(data, type == kRegDword ? 0xFFFFFFFFull : ~0ull);
      if (!number) return std::nullopt;
      // Numbers are stored as decimal text whatever base they were written in, so "0x1F" becomes
      // "31".
      return DecimalText<char16_t>(*number);
    }
    case kRegBinary: {
      // Two hex digits make one byte, so an odd count is rejected; the bytes are parsed and then
      // written back with HexBytes.
      if (data.size() % 2 != 0) return std::nullopt;
      std::vector<std::uint8_t> bytes(data.size() / 2);
      if (!ParseHexBytes(data, bytes.data(), bytes.size())) return std::nullopt;
      return HexBytes<char16_t>(bytes.data(), bytes.size());
    }
    case kRegMultiSz: {
      std::u16string text;
      for (std::size_t i = 0; i < data.size(); ++i) {
        // Only a backslash directly followed by 0 becomes a NUL, e.g. a\0b becomes a, NUL, b, and
        // a lone or trailing backslash stays as it is.
        if (data[i] == u'\\' && i + 1 < data.size() && data[i + 1] == u'0') {
          text += u'\0';
          ++i;
        } else {
          text += data[i];
        }
      }
      return text;
    }
    default:
      return data;
  }
}

ProfileRegistryEntry ParseRegistryEntry(TXMLAttributeList& c, const std::u16string& fileName) {
  ProfileRegistryEntry entry;
  const std::u16string root = c.ValueOf(u"root", u"");
  const std::optional<RegistryRoot> named = RegistryRootNamed(root);
  if (!named) Fail(fileName, u"registry root \"" + root + u"\" is unknown (HKLM, HKCU, HKCR or HKU)");
  entry.Root = *named;
  // Without a view attribute the entry keeps the default Native view.
  if (c.IndexOf(u"view", true) >= 0) {
    const std::u16string view = c.ValueOf(u"view", u"");
    const std::optional<RegistryView> seen = RegistryViewNamed(view);
    if (!seen) Fail(fileName, u"registry view \"" + view + u"\" is unknown (32 or 64)");
    entry.View = *seen;
  }
  entry.Key = c.ValueOf(u"key", u"");
  if (entry.Key.empty()) Fail(fileName, u"a registry element without key");
  // An element without a name attribute describes only the key, with Name unset and Value left at
  // its default.
  if (c.IndexOf(u"name", true) < 0) return entry;
  entry.Name = c.ValueOf(u"name", u"");
  // The type defaults to REG_SZ and matches in any ASCII case, and an unknown type is reported as
  // written.
  const std::u16string type = c.ValueOf(u"type", u"REG_SZ");
  const std::u16string lowered = AsciiLowered(type);
  const RegistryTypeName* known = nullptr;
  for (const RegistryTypeName& row : kRegistryTypes)
    if (lowered == row.Name) known = &row;
  if (!known) Fail(fileName, u"registry type \"" + type + u"\" is unknown (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, "
                             u"REG_DWORD, REG_QWORD or REG_BINARY)");
  const std::u16string data = c.ValueOf(u"data", u"");
  const std::optional<std::u16string> text = RegistryText(known->Type, data);
  if (!text) Fail(fileName, u"registry data \"" + data + u"\" of " + entry.Key + u" is no " + type + u" value");
  entry.Value = {known->Type, *text};
  return entry;
}

}  // namespace

// A function-local static built on the first call; names are lower case, so lookups lower the
// wanted name. Some versions repeat across rows and differ only in product type, as server2003-sp1
// and winxp64 do.
const std::vector<ReleaseRow>& Releases() {
  static const std::vector<ReleaseRow> rows{
      {u"win2000", {5, 0, 2195, 0, kWorkstation}},      {u"win2000-sp1", {5, 0, 2195, 1, kWorkstation}},
      {u"win2000-sp2", {5, 0, 2195, 2, kWorkstation}},  {u"win2000-sp3", {5, 0, 2195, 3, kWorkstation}},
      {u"win2000-sp4", {5, 0, 2195, 4, kWorkstation}},  {u"winxp", {5, 1, 2600, 0, kWorkstation}},
      {u"winxp-sp1", {5, 1, 2600, 1, kWorkstation}},    {u"winxp-sp2", {5, 1, 2600, 2, kWorkstation}},
      {u"winxp-sp3", {5, 1, 2600, 3, kWorkstation}},    {u"server2003", {5, 2, 3790, 0, kServer}},
      {u"server2003-sp1", {5, 2, 3790, 1, kServer}},    {u"server2003-sp2", {5, 2, 3790, 2, kServer}},
      {u"winxp64", {5, 2, 3790, 1, kWorkstation}},      {u"winxp64-sp2", {5, 2, 3790, 2, kWorkstation}},
      {u"vista", {6, 0, 6000, 0, kWorkstation}},        {u"vista-sp1", {6, 0, 6001, 1, kWorkstation}},
      {u"vista-sp2", {6, 0, 6002, 2, kWorkstation}},    {u"server2008", {6, 0, 6001, 1, kServer}},
      {u"server2008-sp2", {6, 0, 6002, 2, kServer}},    {u"win7", {6, 1, 7600, 0, kWorkstation}},
      {u"win7-sp1", {6, 1, 7601, 1, kWorkstation}},     {u"server2008r2", {6, 1, 7600, 0, kServer}},
      {u"server2008r2-sp1", {6, 1, 7601, 1, kServer}},  {u"win8", {6, 2, 9200, 0, kWorkstation}},
      {u"server2012", {6, 2, 9200, 0, kServer}},        {u"win81", {6, 3, 9600, 0, kWorkstation}},
      {u"server2012r2", {6, 3, 9600, 0, kServer}},      {u"win10", {10, 0, 19045, 0, kWorkstation}},
      {u"server2016", {10, 0, 14393, 0, kServer}},      {u"server2019", {10, 0, 17763, 0, kServer}},
      {u"win11", {10, 0, 22631, 0, kWorkstation}},      {u"server2022", {10, 0, 20348, 0, kServer}},
  };
  return rows;
}

std::optional<SystemVersion> ReleaseVersion(const std::u16string& name) {
  const std::u16string key = AsciiLowered(name);
  for (const ReleaseRow& row : Releases())
    if (key == row.Name) return row.Version;
  return std::nullopt;
}

std::optional<std::uint8_t> ArchitectureCode(const std::u16string& name) {
  const std::u16string key = AsciiLowered(name);
  if (key == u"x86") return 0;
  if (key == u"ia64") return 6;
  if (key == u"x64") return 9;
  return std::nullopt;
}

MachineProfile MakeProfile(const std::u16string& release, const std::u16string& architecture,
                           std::optional<bool> wow64, std::uint32_t language) {
  MachineProfile profile;
  const std::optional<SystemVersion> version = ReleaseVersion(release);
  // Both checks run before anything is filled in, so no partial profile is returned.
  if (!version) Fail({}, u"unknown release \"" + release + u"\"");
  const std::optional<std::uint8_t> code = ArchitectureCode(architecture);
  if (!code) Fail({}, u"unknown architecture \"" + architecture + u"\" (x86, x64 or ia64)");
  // The default name joins both lowered parts, e.g. "Win7-SP1" and "X64" give "win7-sp1 x64".
  profile.Name = AsciiLowered(release) + u" " + AsciiLowered(architecture);
  profile.Release = AsciiLowered(release);
  profile.Version = *version;
  profile.Architecture = *code;
  // x86 never runs under WOW64, and on other architectures an unset wow64 means true.
  profile.Wow64 = *code != 0 && wow64.value_or(true);
  profile.Language = language;
  StandardEnvironment(profile);
  // The system files every installation has, with the release's reference version as Korvel
  // identifies it.
  TEmulatedOS os;
  // The last argument marks every product type other than workstation as a server.
  os.Identify(static_cast<int>(version->Major), static_cast<int>(version->Minor), static_cast<int>(version->Build),
              static_cast<int>(version->ServicePackMajor), version->ProductType != kWorkstation);
  for (const char16_t* name : {u"kernel32.dll", u"ntdll.dll", u"user32.dll", u"msiexec.exe", u"shutdown.exe"})
    profile.Files.push_back({u"C:\\Windows\\system32\\" + std::u16string(name), os.Version.ToString(), u""});
  return profile;
}

MachineProfile ParseProfile(const std::u16string& text, const std::u16string& fileName) {
  TXMLFile document;
  document.LoadFromText(text);
  TXMLNode* root = document.Document.Children.Get(0);
  // Only the document's first child is checked, so any node standing before the root element makes
  // the file fail.
  if (root == nullptr || AsciiLowered(root->Name) != u"profile")
    Fail(fileName, u"the first element is not \"profile\" (nothing may stand before it)");
  TXMLAttributeList& a = root->Attributes;
  const std::u16string wow64 = a.ValueOf(u"wow64", u"");
  // language defaults to "1031" when absent; a parse failure or a negative value is an error, and
  // the message repeats the attribute as written.
  const std::optional<std::int32_t> language = ParseInteger(a.ValueOf(u"language", u"1031"), HexNumbers::SignedValue);
  if (!language || *language < 0) Fail(fileName, u"language \"" + a.ValueOf(u"language", u"") + u"\" is no number");
  MachineProfile profile;
  try {
    // arch defaults to x64, an absent or empty wow64 attribute leaves the choice to MakeProfile,
    // and any value other than "1" means false.
    profile = MakeProfile(a.ValueOf(u"release", u""), a.ValueOf(u"arch", u"x64"),
                          wow64.empty() ? std::nullopt : std::optional<bool>(wow64 == u"1"),
                          static_cast<std::uint32_t>(*language));
  } catch (const KorvelError& error) {
    // MakeProfile's message carries no file name because it was given none, so this rethrow adds
    // the name once.
    Fail(fileName, error.Message());
  }
  profile.Name = a.ValueOf(u"name", profile.Name);
  // The first pass applies only environment elements, in document order, so a later element for
  // the same name wins.
  for (int i = 0; i < root->ChildCount(); ++i) {
    TXMLNode* child = root->Children.Get(i);
    const std::u16string name = AsciiLowered(child->Name);
    TXMLAttributeList& c = child->Attributes;
    if (name == u"environment") {
      SetVariable(profile, c.ValueOf(u"name", u""), c.ValueOf(u"value", u""));
    }
  }
  // Files and folders after the whole environment, so that their paths may use any variable;
  // expanded as the machine will expand them.
  FakePlatform machine;
  // A separate FakePlatform holds the finished environment so file and folder paths expand by its
  // rules; registry keys and msi codes are not expanded.
  for (const auto& [name, value] : profile.Environment) machine.SetEnvironment(name, value);
  const auto expanded = [&machine](const std::u16string& path) { return machine.ExpandVariables(path); };
  // The second pass handles file, folder, registry and msi; environment elements were done above,
  // and any other element name is ignored in both passes.
  for (int i = 0; i < root->ChildCount(); ++i) {
    TXMLNode* child = root->Children.Get(i);
    const std::u16string name = AsciiLowered(child->Name);
    TXMLAttributeList& c = child->Attributes;
    if (name == u"file") {
      ProfileFile file{expanded(c.ValueOf(u"path", u"")), c.ValueOf(u"version", u""), c.ValueOf(u"md5", u"")};
      if (file.Path.empty()) Fail(fileName, u"a file element without path");
      // An empty md5 is allowed and leaves the digest unknown.
      if (!file.MD5.empty() && !IsHexDigest(file.MD5))
        Fail(fileName, u"md5 \"" + file.MD5 + u"\" of " + file.Path + u" is not 32 hexadecimal digits");
      profile.Files.push_back(std::move(file));
    } else if (name == u"folder") {
      const std::u16string path = expanded(c.ValueOf(u"path", u""));
      if (path.empty()) Fail(fileName, u"a folder element without path");
      profile.Folders.push_back(path);
    } else if (name == u"registry") {
      profile.Registry.push_back(ParseRegistryEntry(c, fileName));
    } else if (name == u"msi") {
      const std::u16string written = c.ValueOf(u"code", u"");
      const std::optional<std::u16string> code = ParseProductCode(written);
      if (!code) Fail(fileName, u"msi code \"" + written + u"\" is not a product code ({GUID})");
      profile.Products.push_back({*code, c.ValueOf(u"version", u"")});
    }
  }
  return profile;
}
