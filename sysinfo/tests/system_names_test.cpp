/*
 * Table tests for three parsers of system names: registry key paths, whose root may be written
 * short or spelled out, the two named registry views, and Windows Installer product codes. Each
 * row pairs an input with what must come out, and an absent or empty expectation means the input
 * is refused.
 */
#include <gtest/gtest.h>

#include "sysinfo/errors.h"
#include "sysinfo/product_code.h"
#include "sysinfo/registry_key_path.h"

namespace {

TEST(RegistryKeyPath, ReadsEachRootShortOrSpelledOutInAnyCase) {
  // Each row holds the text handed in, the root expected, the subkey after the first backslash,
  // and what RegistryKeyText prints back, where the root always comes out in its short form.
  const struct {
    std::u16string path;
    std::optional<RegistryRoot> root;  // none: no root
    // A root alone, or a root followed by one backslash, gives an empty subkey and prints without
    // the backslash. Refused rows leave subkey and text empty, and those are never compared.
    std::u16string subkey, text;
  } rows[] = {
      {u"HKLM\\Software\\Vendor", RegistryRoot::LocalMachine, u"Software\\Vendor", u"HKLM\\Software\\Vendor"},
      {u"hkey_local_machine\\Software", RegistryRoot::LocalMachine, u"Software", u"HKLM\\Software"},
      {u"HKCU\\Software\\Vendor", RegistryRoot::CurrentUser, u"Software\\Vendor", u"HKCU\\Software\\Vendor"},
      {u"HKEY_Current_User\\Environment", RegistryRoot::CurrentUser, u"Environment", u"HKCU\\Environment"},
      {u"hkcr\\.txt", RegistryRoot::ClassesRoot, u".txt", u"HKCR\\.txt"},
      {u"HKEY_CLASSES_ROOT\\CLSID", RegistryRoot::ClassesRoot, u"CLSID", u"HKCR\\CLSID"},
      {u"HKU\\.DEFAULT\\Software", RegistryRoot::Users, u".DEFAULT\\Software", u"HKU\\.DEFAULT\\Software"},
      {u"HKEY_USERS\\S-1-5-18", RegistryRoot::Users, u"S-1-5-18", u"HKU\\S-1-5-18"},
      {u"HKLM", RegistryRoot::LocalMachine, u"", u"HKLM"},
      {u"HKLM\\", RegistryRoot::LocalMachine, u"", u"HKLM"},
      {u"HKLM\\a/b\\c", RegistryRoot::LocalMachine, u"a/b\\c", u"HKLM\\a/b\\c"},  // "/" is part of a name
      {u"", std::nullopt, u"", u""},
      {u"Software\\Vendor", std::nullopt, u"", u""},
      {u"HKEY_LOCAL_MACHINE_\\Software", std::nullopt, u"", u""},
      {u" HKLM\\Software", std::nullopt, u"", u""},
      {u"HKLM/Software", std::nullopt, u"", u""},
      {u"\\HKLM\\Software", std::nullopt, u"", u""},
      {u"HKCC\\Software", std::nullopt, u"", u""},
      {u"HKEY_CURRENT_CONFIG\\Software", std::nullopt, u"", u""},
  };
  for (const auto& row : rows) {
    const std::optional<RegistryKeyPath> key = ParseRegistryKeyPath(row.path);
    // ASSERT ends the test at the first row whose acceptance differs, because the lines below
    // dereference both key and row.root.
    ASSERT_EQ(key.has_value(), row.root.has_value()) << ToUtf8(row.path);
    if (!key) continue;
    EXPECT_EQ(key->Root, *row.root) << ToUtf8(row.path);
    EXPECT_EQ(ToUtf8(key->Subkey), ToUtf8(row.subkey));
    EXPECT_EQ(ToUtf8(RegistryKeyText(*key)), ToUtf8(row.text));
  }
}

TEST(RegistryKeyPath, NamesTwoViews) {
  EXPECT_EQ(RegistryViewNamed(u"32"), RegistryView::Bits32);
  EXPECT_EQ(RegistryViewNamed(u"64"), RegistryView::Bits64);
  // Only the exact texts "32" and "64" name a view; a leading zero, a trailing blank or any other
  // word yields nothing.
  for (const std::u16string other : {u"", u"native", u"16", u"032", u"64 ", u"x64", u"Bits64"})
    EXPECT_FALSE(RegistryViewNamed(other)) << ToUtf8(other);
}

TEST(ProductCode, IsAGuidInBracesAndComesOutInUpperCase) {
  // A code is a brace, then 8-4-4-4-12 hexadecimal digits joined by hyphens, then a closing brace,
  // with no blanks around it. Lower-case digits are accepted and returned in upper case.
  const struct {
    std::u16string text;
    std::u16string code;  // empty: not a product code
  } rows[] = {
      {u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}", u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}"},
      {u"{6a1f0c2e-3b7d-4c55-9e21-1d4b8a7c9f10}", u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}"},
      {u"{00000000-0000-0000-0000-000000000000}", u"{00000000-0000-0000-0000-000000000000}"},
      {u"6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10", u""},
      {u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F1}", u""},
      {u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F100}", u""},
      {u"{6A1F0C2E3B7D-4C55-9E21-1D4B8A7C9F10-}", u""},
      {u"{6A1F0C2G-3B7D-4C55-9E21-1D4B8A7C9F10}", u""},
      {u"(6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10)", u""},
      {u" {6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}", u""},
      {u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10} ", u""},
      {u"{6A1F0C2E 3B7D 4C55 9E21 1D4B8A7C9F10}", u""},
      {u"", u""},
  };
  for (const auto& row : rows) {
    const std::optional<std::u16string> code = ParseProductCode(row.text);
    // value_or turns a refused text into the empty string, so both outcomes are compared the same
    // way.
    EXPECT_EQ(ToUtf8(code.value_or(u"")), ToUtf8(row.code)) << ToUtf8(row.text);
  }
}

}  // namespace
