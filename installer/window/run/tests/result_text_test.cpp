/*
 * Tests GetResultText on installer exit codes with the default and with given RunTexts,
 * ResultFromSystemError, and PadCaption with a made-up font measure.
 */
#include <gtest/gtest.h>

#include "installer/window/run/install_run.h"
#include "installer/window/run/result_text.h"
#include "sysinfo/errors.h"

namespace {

struct ResultRow {
  std::uint32_t code;
  std::u16string expected;
};

// 0 and 18 count as done, and 3010 as done with a reboot. Any other code gives the failure text
// with the code in decimal and in 8-digit upper-case hex, for example 1603 and 0x00000643. Codes
// are unsigned, so 0xC0000005 prints as 3221225477.
TEST(ResultText, SuccessRebootAndFailureCodes) {
  const RunTexts texts;
  const ResultRow rows[] = {
      {0, u"Fertig"},
      {18, u"Fertig"},
      {3010, u"Fertig (Reboot required)"},
      {1, u"Fehlgeschlagen. Fehlercode: 1 (0x00000001)"},
      {1603, u"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"},
      {1641, u"Fehlgeschlagen. Fehlercode: 1641 (0x00000669)"},
      {3011, u"Fehlgeschlagen. Fehlercode: 3011 (0x00000BC3)"},
      {0xC0000005u, u"Fehlgeschlagen. Fehlercode: 3221225477 (0xC0000005)"},
      {0x80070002u, u"Fehlgeschlagen. Fehlercode: 2147942402 (0x80070002)"},
      {0xFFFFFFFFu, u"Fehlgeschlagen. Fehlercode: 4294967295 (0xFFFFFFFF)"},
  };
  for (const ResultRow& row : rows) {
    EXPECT_EQ(ToUtf8(GetResultText(row.code, texts)), ToUtf8(row.expected)) << "exit code " << row.code;
  }
}

TEST(ResultText, UsesTheTextsItIsGiven) {
  const RunTexts english{u"Done", u"Failed. Code:"};
  EXPECT_EQ(ToUtf8(GetResultText(0, english)), "Done");
  EXPECT_EQ(ToUtf8(GetResultText(3010, english)), "Done (Reboot required)");
  EXPECT_EQ(ToUtf8(GetResultText(5, english)), "Failed. Code: 5 (0x00000005)");
}

TEST(ResultFromSystemError, EightThousandSevenAboveTheErrorsLowHalf) {
  // The result is 0x80070000 combined with the error's low 16 bits, for example 2 gives
  // 0x80070002; an error of 0 stays 0.
  EXPECT_EQ(ResultFromSystemError(2), 0x80070002u);
  EXPECT_EQ(ResultFromSystemError(5), 0x80070005u);
  EXPECT_EQ(ResultFromSystemError(0x12345), 0x80072345u);  // only the low 16 bits of the error
  EXPECT_EQ(ResultFromSystemError(0), 0u);
}

// Width of a text in a font where every letter is 6 pixels and a blank is blankWidth.
std::function<int(const std::u16string&)> Font(int blankWidth) {
  return [blankWidth](const std::u16string& text) {
    int width = 0;
    // Each blank costs blankWidth pixels and every other character 6.
    for (const char16_t c : text) width += c == u' ' ? blankWidth : 6;
    return width;
  };
}

TEST(PadCaption, FillsWithBlanksUpToTheStatusColumn) {
  // "Tool" + "t" is 30 pixels; 58 blanks of 4 pixels bring it to 262.
  const std::u16string padded = PadCaption(u"Tool", Font(4));
  EXPECT_EQ(padded, u"Tool" + std::u16string(58, u' ') + u"\t");
  // The text is measured with a 't' in place of the tab, matching the 30 + 58 × 4 sum above.
  EXPECT_GE(Font(4)(padded.substr(0, padded.size() - 1) + u"t"), StatusColumnWidth);
  // One blank fewer would still be short of the column.
  EXPECT_LT(Font(4)(padded.substr(0, padded.size() - 2) + u"t"), StatusColumnWidth);
}

TEST(PadCaption, AWideCaptionGetsOnlyTheTab) {
  // 50 × 6 is 300, and with the added 't' the width is 306, already past the column, so no blanks
  // are added.
  const std::u16string wide(50, u'W');  // 306 pixels
  EXPECT_EQ(PadCaption(wide, Font(4)), wide + u"\t");
}

TEST(PadCaption, EndsWhenABlankMeasuresNothing) {
  // With a blank that measures 0 the padding gives up after one blank instead of looping forever.
  EXPECT_EQ(PadCaption(u"Tool", Font(0)), u"Tool \t");
  EXPECT_EQ(PadCaption(u"", [](const std::u16string&) { return 0; }), u" \t");
}

}  // namespace
