/*
 * Tests the number-to-text helpers HexText, HexBytes and DecimalText. Each is checked in its
 * default character type, which ToUtf8 converts, and in char and wchar_t. HexLetters chooses the
 * case of hex letters, and upper case is the default.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "sysinfo/errors.h"
#include "sysinfo/number_text.h"

namespace {

TEST(NumberText, HexTextKeepsTheLowestDigitsWithLeadingZeros) {
  const struct {
    std::uint64_t value;
    int digits;
    const char* expected;
  } rows[] = {
      {1603, 8, "00000643"},       {0xC0000005u, 8, "C0000005"}, {0, 8, "00000000"},
      {0x407, 4, "0407"},          {0x12345, 4, "2345"},         {0xabcdef, 6, "ABCDEF"},
      {0xFFFFFFFFFFFFFFFFu, 16, "FFFFFFFFFFFFFFFF"},             {5, 0, ""}, {5, -1, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ToUtf8(HexText(row.value, row.digits)), row.expected) << row.value << ", " << row.digits;
    EXPECT_EQ(HexText<char>(row.value, row.digits), row.expected) << row.value << ", " << row.digits;
  }
  EXPECT_EQ(HexText<wchar_t>(0x80070002u, 8), L"80070002");
  EXPECT_EQ(HexText<char>(0xabcdef, 6, HexLetters::Lower), "abcdef");
  EXPECT_EQ(HexText<char>(0xC0000005u, 8, HexLetters::Upper), "C0000005");
}

TEST(NumberText, HexBytesWritesEachByteAsTwoDigitsInOrder) {
  const std::uint8_t bytes[] = {0x00, 0x0F, 0xAB, 0xFF, 0x10};
  // Each byte becomes two digits, first byte first, so 0x0F stays "0F" and a count of 0 gives an
  // empty text.
  EXPECT_EQ(ToUtf8(HexBytes(bytes, 5)), "000FABFF10");
  EXPECT_EQ(HexBytes<wchar_t>(bytes, 2), L"000F");
  EXPECT_EQ(HexBytes<char>(bytes, 0), "");
  EXPECT_EQ(HexBytes<char>(bytes, 5, HexLetters::Lower), "000fabff10");
}

TEST(NumberText, DecimalTextCoversTheWholeRangeOfEachType) {
  EXPECT_EQ(ToUtf8(DecimalText(0)), "0");
  EXPECT_EQ(ToUtf8(DecimalText(7)), "7");
  EXPECT_EQ(ToUtf8(DecimalText(-7)), "-7");
  EXPECT_EQ(ToUtf8(DecimalText(std::int16_t{-32768})), "-32768");
  // The minimum of each signed type must come out whole, although its negation does not fit in
  // that same type.
  EXPECT_EQ(ToUtf8(DecimalText(std::numeric_limits<std::int32_t>::min())), "-2147483648");
  EXPECT_EQ(ToUtf8(DecimalText(std::numeric_limits<std::uint32_t>::max())), "4294967295");
  EXPECT_EQ(ToUtf8(DecimalText(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(ToUtf8(DecimalText(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(DecimalText<char>(1603), "1603");
  EXPECT_EQ(DecimalText<wchar_t>(-1), L"-1");
}

}  // namespace
