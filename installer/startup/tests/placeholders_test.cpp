#include "installer/startup/placeholders.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "installer/startup/tests/loader_fixture.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "xml/XMLLibLite.h"

namespace {

using PackageReplacementsTest = LoaderTest;

// The patterns in the order they are replaced, and the values the package gives.
TEST_F(PackageReplacementsTest, VariablesThenProgramFilesUnderWow64ThenFoldersThenArch) {
  TXMLFile document;
  document.LoadFromText(u"<package><variable name=\"v\" value=\"1\"/><Variable name=\"w\" value=\"%v%2\"/>"
                        u"<variable name=\"\" value=\"x\"/><variable name=\"empty\" value=\"\"/>"
                        u"<install><variable name=\"inner\" value=\"y\"/></install></package>");
  TXMLNode* package = document.Document.Children.Get(0);
  for (const bool wow64 : {false, true}) {
    machine.Wow64 = wow64;
    std::vector<std::u16string> patterns;
    for (const auto& [pattern, replacement] : PackageReplacements(package, u"C:\\pkg\\")) patterns.push_back(pattern);
    std::vector<std::u16string> expected = {u"%v%", u"%w%"};
    if (wow64) expected.insert(expected.end(), {u"%programfiles%", u"%commonprogramfiles%"});
    expected.insert(expected.end(), {u"%app%\\", u"%package%\\", u"%arch%"});
    EXPECT_EQ(patterns, expected) << "wow64 " << wow64;
  }
  EXPECT_EQ(VariableReplacements(package), (Replacements{{u"%v%", u"1"}, {u"%w%", u"%v%2"}}));
  EXPECT_EQ(FolderReplacements(u"C:\\app\\", u"C:\\pkg\\"),
            (Replacements{{u"%app%\\", u"C:\\app\\"}, {u"%package%\\", u"C:\\pkg\\"}}));
  EXPECT_TRUE(VariableReplacements(nullptr).empty());
}

TEST(ReplaceIgnoringCase, FindsEveryOccurrenceInAnyCaseOnce) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const struct {
    std::u16string text, pattern, replacement, expected;
  } rows[] = {
      {u"%App%\\x;%APP%\\y", u"%app%\\", u"C:\\A\\", u"C:\\A\\x;C:\\A\\y"},
      {u"%app%%app%", u"%app%", u"%app%", u"%app%%app%"},  // the replacement is not searched again
      {u"aaa", u"aa", u"b", u"ba"},
      {u"%ÄRGER%", u"%ärger%", u"x", u"x"},
      {u"short", u"longer pattern", u"x", u"short"},
      {u"text", u"", u"x", u"text"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ToUtf8(ReplaceIgnoringCase(row.text, row.pattern, row.replacement)), ToUtf8(row.expected)) << ToUtf8(row.text);
}

// Every text of up to seven units over an alphabet whose units share their low byte (% and
// U+0125), against replacing what std::u16string::find finds: the search may skip ahead, but
// never past an occurrence.
TEST(ReplaceIgnoringCase, FindsWhatAPlainSearchFinds) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const std::u16string alphabet = u"%\u0125x";
  const std::u16string needles[] = {u"%x%", u"%\u0125", u"x%x", u"%%", u"\u0125x\u0125%"};
  for (const std::u16string& needle : needles) {
    for (int length = 0; length <= 7; ++length) {
      int texts = 1;
      for (int k = 0; k < length; ++k) texts *= 3;
      for (int code = 0; code < texts; ++code) {
        std::u16string text;
        for (int k = 0, rest = code; k < length; ++k, rest /= 3) text += alphabet[rest % 3];
        std::u16string expected;
        std::size_t from = 0;
        for (std::size_t at = text.find(needle); at != std::u16string::npos; at = text.find(needle, from)) {
          expected += text.substr(from, at - from) + u"#";
          from = at + needle.size();
        }
        expected += text.substr(from);
        ASSERT_EQ(ToUtf8(ReplaceIgnoringCase(text, needle, u"#")), ToUtf8(expected))
            << ToUtf8(text) << " / " << ToUtf8(needle);
      }
    }
  }
}

// The path as written is lowered before environment references are expanded and before the
// package's directory (as discovery spelled it) is put in front; placeholders are part of the
// written text and so end up lowered too.
TEST(ReplaceIgnoringCase, GivesNothingWhenTheResultWouldPassTheLimit) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const struct {
    std::u16string text, pattern, replacement;
    std::size_t limit;
    std::optional<std::u16string> expected;
  } rows[] = {
      {u"a%X%b%x%", u"%x%", u"12345", 12, u"a12345b12345"},  // exactly the limit
      {u"a%X%b%x%", u"%x%", u"12345", 11, std::nullopt},
      {u"a%x%b%x%", u"%x%", u"", 2, u"ab"},                   // shrinking fits a limit below the text
      {u"a%x%b%x%", u"%x%", u"", 1, std::nullopt},
      {u"no pattern here", u"%x%", u"y", 15, u"no pattern here"},
      {u"no pattern here", u"%x%", u"y", 14, std::nullopt},  // the text itself is too long
      {u"text", u"", u"x", 4, u"text"},
      {u"text", u"", u"x", 3, std::nullopt},
      {u"%v%%v%%v%", u"%v%", u"%v%%v%", 18, u"%v%%v%%v%%v%%v%%v%"},
      {u"%v%%v%%v%", u"%v%", u"%v%%v%", 17, std::nullopt},
  };
  for (const auto& row : rows) {
    const std::optional<std::u16string> got = ReplaceIgnoringCase(row.text, row.pattern, row.replacement, row.limit);
    EXPECT_EQ(got.has_value(), row.expected.has_value()) << ToUtf8(row.text) << ", limit " << row.limit;
    if (got && row.expected) {
      EXPECT_EQ(ToUtf8(*got), ToUtf8(*row.expected)) << ToUtf8(row.text) << ", limit " << row.limit;
    }
  }
}

// The stages share one lowered text, which must follow every replacement: each row is also
// checked against the stages applied one by one.
TEST(ReplaceAllIgnoringCase, GivesWhatTheStagesGiveOneAfterAnother) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  using Stages = std::vector<std::pair<std::u16string, std::u16string>>;
  const struct {
    std::u16string text;
    Stages stages;
    std::size_t limit;
    std::optional<std::u16string> expected;
  } rows[] = {
      // a later pattern is found in an earlier replacement, in any case
      {u"x=%V%;", {{u"%v%", u"%PACKAGE%\\a"}, {u"%package%\\", u"C:\\P\\"}}, 100, u"x=C:\\P\\a;"},
      {u"%a%%b%", {{u"%a%", u"%B%"}, {u"%b%", u"z"}}, 100, u"zz"},
      // a replacement that is no longer found in its own case
      {u"%Ärger%|%ärger%", {{u"%ÄRGER%", u"Ö"}, {u"ö", u"o"}}, 100, u"o|o"},
      {u"%v%", {{u"%v%", u"%w%%w%"}, {u"%w%", u"1234"}}, 8, u"12341234"},
      {u"%v%", {{u"%v%", u"%w%%w%"}, {u"%w%", u"1234"}}, 7, std::nullopt},  // the second stage passes it
      {u"no pattern here", {{u"%x%", u"y"}}, 14, std::nullopt},           // the text itself is too long
      {u"text", {{u"", u"x"}, {u"T", u"s"}}, 4, u"sexs"},                   // an empty pattern changes nothing
      {u"text", {}, 4, u"text"},
  };
  for (const auto& row : rows) {
    std::optional<std::u16string> oneByOne = row.text;
    for (const auto& [pattern, replacement] : row.stages)
      if (oneByOne) oneByOne = ReplaceIgnoringCase(*oneByOne, pattern, replacement, row.limit);
    const std::optional<std::u16string> got = ReplaceAllIgnoringCase(row.text, row.stages, row.limit);
    ASSERT_EQ(got.has_value(), row.expected.has_value()) << ToUtf8(row.text) << ", limit " << row.limit;
    EXPECT_EQ(oneByOne.has_value(), row.expected.has_value()) << ToUtf8(row.text) << ", limit " << row.limit;
    if (got) {
      EXPECT_EQ(ToUtf8(*got), ToUtf8(*row.expected)) << ToUtf8(row.text);
      if (oneByOne) {
        EXPECT_EQ(ToUtf8(*got), ToUtf8(*oneByOne)) << ToUtf8(row.text);
      }
    }
  }
}

// Many stages over texts rich in '%': the stages passed over for a token the text does not hold
// must give what the stages give one after another.
TEST(ReplaceAllIgnoringCase, PassesOverOnlyStagesThatCannotMatch) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const std::u16string alphabet = u"%aAb";
  const std::vector<std::u16string> patterns{u"%a%", u"%b%", u"%%", u"%ab%", u"%A%b", u"a%", u"%"};
  const std::vector<std::u16string> replacements{u"%b%", u"", u"%a%%", u"x%", u"%ab%", u"b"};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    for (std::uint32_t k = next(12); k > 0; --k) text += alphabet[next(4)];
    std::vector<std::pair<std::u16string, std::u16string>> stages;
    for (std::uint32_t k = next(6); k > 0; --k)
      stages.emplace_back(patterns[next(static_cast<std::uint32_t>(patterns.size()))],
                          replacements[next(static_cast<std::uint32_t>(replacements.size()))]);
    const std::size_t limit = 6 + next(30);
    std::optional<std::u16string> oneByOne = text;
    for (const auto& [pattern, replacement] : stages)
      if (oneByOne) oneByOne = ReplaceIgnoringCase(*oneByOne, pattern, replacement, limit);
    if (oneByOne && oneByOne->size() > limit) oneByOne.reset();  // also without any stage
    const std::optional<std::u16string> got = ReplaceAllIgnoringCase(text, stages, limit);
    ASSERT_EQ(got.has_value(), oneByOne.has_value()) << ToUtf8(text) << ", limit " << limit;
    if (got) {
      ASSERT_EQ(ToUtf8(*got), ToUtf8(*oneByOne)) << ToUtf8(text);
    }
  }
}

}  // namespace
