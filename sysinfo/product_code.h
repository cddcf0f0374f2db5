// Windows Installer product codes: a GUID in braces, "{8-4-4-4-12}" hexadecimal digits.
#pragma once

#include <optional>
#include <string>

// The product code written in text, in upper case as Windows Installer registers it; nothing
// unless text is exactly a GUID in braces (either letter case, no blanks).
std::optional<std::u16string> ParseProductCode(const std::u16string& text);
