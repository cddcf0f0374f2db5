#include <gtest/gtest.h>

#include <string>

#include "planner/lint/text_position.h"
#include "sysinfo/errors.h"

namespace {

TEST(LineIndex, CountsLinesAtEveryKindOfBreakAndColumnsInCharacters) {
  struct Row {
    std::u16string text;
    std::size_t offset;
    int line, column;
  };
  const Row rows[] = {
      {u"", 0, 1, 1},
      {u"abc", 0, 1, 1},
      {u"abc", 2, 1, 3},
      {u"abc", 3, 1, 4},
      {u"abc", 99, 1, 4},  // past the end: just after the last character
      {u"ab\ncd", 2, 1, 3},
      {u"ab\ncd", 3, 2, 1},
      {u"ab\r\ncd", 3, 1, 4},  // the LF of a CR LF still belongs to the first line
      {u"ab\r\ncd", 4, 2, 1},
      {u"ab\rcd", 3, 2, 1},    // a lone CR ends a line
      {u"a\n\n\nb", 4, 4, 1},
      {u"a\r\r\nb", 4, 3, 1},
      {u"\tx", 1, 1, 2},       // a TAB is one column
      {u"a\U0001F600b", 3, 1, 3},  // a surrogate pair is one column
      {u"\U0001F600\U0001F600\nx\U0001F600y", 8, 2, 3},
      {u"\xD800x", 1, 1, 2},   // a lone first half is a character of its own
      {u"\xDC00\xDC00x", 2, 1, 3},
  };
  for (const Row& row : rows) {
    const TextPosition at = LineIndex(row.text).At(row.offset);
    EXPECT_EQ(std::to_string(at.Line) + ":" + std::to_string(at.Column),
              std::to_string(row.line) + ":" + std::to_string(row.column))
        << "offset " << row.offset << " in \"" << ToUtf8(row.text) << "\"";
  }
}

}  // namespace
