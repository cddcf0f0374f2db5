/*
 * Checks text against a braced GUID template one character at a time, upper-casing the hexadecimal
 * positions in a copy that it returns.
 */
#include "sysinfo/product_code.h"

#include "sysinfo/ascii_case.h"

std::optional<std::u16string> ParseProductCode(const std::u16string& text) {
  static constexpr char16_t kPattern[] = u"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  // The length leaves out the terminating NUL: 38 characters.
  constexpr std::size_t kLength = sizeof(kPattern) / sizeof(kPattern[0]) - 1;
  if (text.size() != kLength) return std::nullopt;
  std::u16string code = text;
  for (std::size_t i = 0; i < kLength; ++i) {
    char16_t& c = code[i];
    if (kPattern[i] != u'X') {
      if (c != kPattern[i]) return std::nullopt;
      continue;
    }
    // Upper-casing before the range test lets "a" to "f" pass, and stores them as "A" to "F".
    c = AsciiUpper(c);
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return std::nullopt;
  }
  return code;
}
