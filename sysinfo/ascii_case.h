// Letter case of the ASCII letters A to Z only, for texts whose other characters must stay as
// they are whatever the system's locale says: switches, extensions, names the file system
// compares, and the fallback when the system's mapping would change a text's length.
#pragma once

#include <string>

constexpr char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

inline std::u16string AsciiLowered(std::u16string text) {
  for (char16_t& c : text) c = AsciiLower(c);
  return text;
}

constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

inline std::u16string AsciiUppered(std::u16string text) {
  for (char16_t& c : text) c = AsciiUpper(c);
  return text;
}
