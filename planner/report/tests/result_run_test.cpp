// The JSON reader under the fleet report.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "planner/report/json_reader.h"

namespace {

TEST(JsonDocument, KeepsTheValuesInDocumentOrderWithTheirMembers) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse(R"( {"a": [1, {"b": null}, []], "c": "x\ty", "d": -2.5e3, "e": true, "f": false} )"));
  // Values: {}, "a", [], 1, {}, "b", null, [], "c", "x\ty", "d", -2.5e3, "e", true, "f", false.
  ASSERT_EQ(document.ValueCount(), 16u);
  const JsonValue& root = document.Root();
  EXPECT_EQ(root.Kind, JsonKind::Object);
  EXPECT_EQ(root.Length, 5u);
  EXPECT_EQ(root.End, 16u);

  std::vector<std::string> seen;
  for (const JsonValue* name = document.First(root); name; name = document.Next(root, *document.Next(root, *name))) {
    const JsonValue& value = *document.Next(root, *name);
    seen.push_back(std::string(document.Text(*name)) + "=" + std::to_string(static_cast<int>(value.Kind)) + ":" +
                   std::string(document.Text(value)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a=5:", "c=4:x\ty", "d=3:-2.5e3", "e=2:", "f=1:"}));

  const JsonValue& list = *document.Next(root, *document.First(root));
  EXPECT_EQ(list.Length, 3u);
  std::vector<JsonKind> items;
  for (const JsonValue* item = document.First(list); item; item = document.Next(list, *item)) items.push_back(item->Kind);
  EXPECT_EQ(items, (std::vector<JsonKind>{JsonKind::Number, JsonKind::Object, JsonKind::Array}));
  const JsonValue& empty = *document.Next(list, *document.Next(list, *document.First(list)));
  EXPECT_EQ(empty.Length, 0u);
  EXPECT_EQ(document.First(empty), nullptr);
  EXPECT_EQ(document.First(*document.First(list)), nullptr);  // a number has no members

  // Read again, the document forgets the first text.
  ASSERT_TRUE(document.Parse("\"\\u00fc\""));
  EXPECT_EQ(document.ValueCount(), 1u);
  EXPECT_EQ(document.Utf16(document.Root()), u"ü");
  EXPECT_FALSE(document.Parse("\xEF\xBB\xBF{}"));  // a byte-order mark only when allowed
  EXPECT_TRUE(document.Parse("\xEF\xBB\xBF{}", true));
}

TEST(JsonDocument, NestsUpTo64Levels) {
  struct Nesting {
    const char* open;
    const char* close;
  };
  for (const Nesting nesting : {Nesting{"[", "]"}, Nesting{R"({"a": )", "}"}}) {
    const auto nested = [&](int depth) {
      std::string text;
      for (int i = 0; i < depth; ++i) text += nesting.open;
      text += "1";
      for (int i = 0; i < depth; ++i) text += nesting.close;
      return text;
    };
    JsonDocument document;
    EXPECT_TRUE(document.Parse(nested(kMaxJsonDepth))) << nesting.open;
    EXPECT_EQ(document.ValueCount(), std::string_view(nesting.open).size() == 1 ? 65u : 129u);
    EXPECT_FALSE(document.Parse(nested(kMaxJsonDepth + 1))) << nesting.open;
    EXPECT_STREQ(document.Error().Reason, "nested deeper than 64 levels");
    EXPECT_EQ(document.Error().Offset, kMaxJsonDepth * std::string_view(nesting.open).size());
  }
}

TEST(JsonDocument, WholeNumbersWithinTheirRange) {
  struct Case {
    const char* number;
    std::int64_t min, max;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"0", 0, 10, 0},
      {"-0", 0, 10, 0},
      {"10", 0, 10, 10},
      {"11", 0, 10, std::nullopt},
      {"-1", 0, 10, std::nullopt},
      {"-5", -5, 5, -5},
      {"1.0", 0, 10, std::nullopt},
      {"1e1", 0, 100, std::nullopt},
      {"9223372036854775807", INT64_MIN, INT64_MAX, INT64_MAX},
      {"9223372036854775808", INT64_MIN, INT64_MAX, std::nullopt},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, INT64_MIN},
      {"-9223372036854775809", INT64_MIN, INT64_MAX, std::nullopt},
      {"18446744073709551616", INT64_MIN, INT64_MAX, std::nullopt},
      {"1000000000000000000000000000000000000000000000000000000000000", INT64_MIN, INT64_MAX, std::nullopt},
  };
  for (const Case& c : cases) {
    JsonDocument document;
    ASSERT_TRUE(document.Parse(c.number)) << c.number;
    EXPECT_EQ(document.Whole(document.Root(), c.min, c.max), c.value) << c.number;
  }
  JsonDocument text;
  ASSERT_TRUE(text.Parse("\"1\""));
  EXPECT_EQ(text.Whole(text.Root(), 0, 10), std::nullopt);  // a string is no number
}

TEST(JsonDocument, Utf16OfBytesThatAreNotUtf8IsReplaced) {
  std::u16string text;
  AppendUtf16(text, "a\xFF" "b\xC3");
  AppendUtf16(text, "\xED\xA0\x80\xF0\x9F\x98\x80");
  EXPECT_EQ(text, u"a\xFFFD" u"b\xFFFD\xFFFD\xFFFD\xFFFD\U0001F600");
}

}  // namespace
