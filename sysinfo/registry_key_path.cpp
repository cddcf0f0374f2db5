/*
 * Maps registry root names, short or spelled out, to RegistryRoot through one table that also
 * gives back the upper-case short name. It also splits "ROOT\subkey" texts at their first
 * backslash and names the 32- and 64-bit views.
 */
#include "sysinfo/registry_key_path.h"

#include "sysinfo/ascii_case.h"

namespace {

struct RootName {
  RegistryRoot Root;
  const char16_t* Short;
  const char16_t* Long;
};

constexpr RootName kRoots[] = {
    {RegistryRoot::LocalMachine, u"hklm", u"hkey_local_machine"},
    {RegistryRoot::CurrentUser, u"hkcu", u"hkey_current_user"},
    {RegistryRoot::ClassesRoot, u"hkcr", u"hkey_classes_root"},
    {RegistryRoot::Users, u"hku", u"hkey_users"},
};

}  // namespace

std::optional<RegistryRoot> RegistryRootNamed(const std::u16string& name) {
  // Lowering once lets "HKLM", "hklm" and "Hkey_Local_Machine" all match the lower-case table
  // entries.
  const std::u16string key = AsciiLowered(name);
  for (const RootName& root : kRoots)
    if (key == root.Short || key == root.Long) return root.Root;
  return std::nullopt;
}

std::u16string RegistryRootShortName(RegistryRoot root) {
  for (const RootName& row : kRoots)
    if (row.Root == root) return AsciiUppered(row.Short);
  // Reached only for a value outside the four table rows.
  return u"HKLM";
}

std::optional<RegistryKeyPath> ParseRegistryKeyPath(const std::u16string& path) {
  const std::size_t slash = path.find(u'\\');
  // With no backslash, npos makes substr take the whole text, so "HKCU" alone parses to that root
  // with an empty subkey. An empty text names no root.
  const std::optional<RegistryRoot> root = RegistryRootNamed(path.substr(0, slash));
  if (!root) return std::nullopt;
  return RegistryKeyPath{*root, slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1)};
}

std::u16string RegistryKeyText(const RegistryKeyPath& key) {
  const std::u16string root = RegistryRootShortName(key.Root);
  // For example, parsing "hkey_users\x" and writing the result back gives "HKU\x".
  return key.Subkey.empty() ? root : root + u"\\" + key.Subkey;
}

std::optional<RegistryView> RegistryViewNamed(const std::u16string& text) {
  // Only these exact texts match, and Native has no name here.
  if (text == u"32") return RegistryView::Bits32;
  if (text == u"64") return RegistryView::Bits64;
  return std::nullopt;
}
