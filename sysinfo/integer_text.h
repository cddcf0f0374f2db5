// Integers written as text, in the one syntax that version texts, locale codes and the settings
// file share: optional leading blanks (U+0020 only), an optional "+" or "-", then decimal
// digits, or hexadecimal digits in either case after "$", "x", "X", "0x" or "0X". Nothing may
// follow, and the empty text is not a number. Also the bytes a digest's hexadecimal text writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class HexNumbers {
  // Like a decimal number: its value must lie in the signed 32-bit range ($80000000 is none).
  SignedValue,
  // One to eight digits taken as a 32-bit pattern ($FFFFFFFF is -1).
  Pattern32,
};

// The number, or nothing. Decimal numbers must lie in the signed 32-bit range.
std::optional<std::int32_t> ParseInteger(std::u16string_view text, HexNumbers hex);

// Reads text as exactly 2 * size hexadecimal digits, either letter case, two per byte, first byte
// first, into bytes. False, with bytes undefined, for any other text: fewer or more digits, a
// blank, a prefix such as "0x" or "$", any other character.
bool ParseHexBytes(std::u16string_view text, std::uint8_t* bytes, std::size_t size);
