// Numbers written as text: the one place that writes hexadecimal and decimal digits, for every
// character type the programs use (char16_t in the portable code, wchar_t in Ferrundel, char in
// JSON). Inline only, so that Ferrundel, which links no Korvel library, shares it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>

// The letters of hexadecimal digits: upper case unless a format asks for lower (sha256sum's).
enum class HexLetters { Upper, Lower };

// The lowest `digits` hexadecimal digits of value, upper case, with leading zeros:
// HexText(1603, 8) is "00000643", HexText(0x407, 4) is "0407".
template <class Char = char16_t>
std::basic_string<Char> HexText(std::uint64_t value, int digits, HexLetters letters = HexLetters::Upper) {
  const char* const alphabet = letters == HexLetters::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::basic_string<Char> text(static_cast<std::size_t>(digits > 0 ? digits : 0), Char('0'));
  for (std::size_t i = text.size(); i > 0; --i, value >>= 4) {
    text[i - 1] = static_cast<Char>(alphabet[value & 0xF]);
  }
  return text;
}

// Each byte as two hexadecimal digits, in order (a digest's usual text).
template <class Char = char16_t>
std::basic_string<Char> HexBytes(const std::uint8_t* bytes, std::size_t size, HexLetters letters = HexLetters::Upper) {
  std::basic_string<Char> text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) text += HexText<Char>(bytes[i], 2, letters);
  return text;
}

// value in decimal digits, behind "-" when negative; any integer type, the whole range of each.
template <class Char = char16_t, class Integer>
std::basic_string<Char> DecimalText(Integer value) {
  static_assert(std::is_integral_v<Integer>, "DecimalText writes integers");
  bool negative = false;
  if constexpr (std::is_signed_v<Integer>) negative = value < 0;
  // The magnitude as unsigned, so that the smallest value of a signed type has one too.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (negative) magnitude = 0 - magnitude;
  Char digits[21];
  std::size_t start = std::size(digits);
  do {
    digits[--start] = static_cast<Char>(Char('0') + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--start] = Char('-');
  return std::basic_string<Char>(digits + start, digits + std::size(digits));
}
