#include <gtest/gtest.h>

#include <string>

#include "sysinfo/errors.h"

namespace {

// Runs of ASCII around and between every kind of sequence, and every kind of malformed one:
// each malformed byte becomes one U+FFFD and decoding goes on with the next byte.
TEST(FromUtf8, DecodesRunsAndReplacesEachMalformedByte) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string expected;
  } rows[] = {
      {"empty", "", u""},
      {"ASCII only", "<package id=\"a\"/>", u"<package id=\"a\"/>"},
      {"two, three and four bytes between ASCII", "a\xC3\xA4" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80" "d",
       u"a\u00E4b\u20ACc\U0001F600d"},
      {"sequences side by side", "\xC3\xA4\xC3\xB6", u"\u00E4\u00F6"},
      {"a NUL is ASCII", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"a lone continuation byte", "a\x80" "b", u"a\uFFFDb"},
      {"a lead byte without its continuation", "a\xC3(", u"a\uFFFD("},
      {"cut short at the end", "ab\xE2\x82", u"ab\uFFFD\uFFFD"},
      {"overlong", "\xC0\xAF" "x", u"\uFFFD\uFFFDx"},
      {"a surrogate written as UTF-8", "\xED\xA0\x80" "z", u"\uFFFD\uFFFD\uFFFDz"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"an invalid lead byte", "\xFF" "a", u"\uFFFDa"},
  };
  for (const auto& row : rows) EXPECT_EQ(FromUtf8(row.bytes), row.expected) << row.name;
}

}  // namespace
