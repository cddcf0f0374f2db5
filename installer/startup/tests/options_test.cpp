/*
 * Table-driven tests for the startup option parsers. CountdownFromText turns a text into a 16-bit
 * countdown or falls back to the previous value. ReadSwitches sets fields of TRunOptions from an
 * argument list. ParseCount accepts a plain decimal count that fits in 32 bits or gives nothing.
 * Each test walks a table of rows and streams the row's input with any failure, so a failing row
 * names itself.
 */
#include <gtest/gtest.h>

#include "installer/startup/run_options.h"
#include "sysinfo/errors.h"

namespace {

// The rows require decimal text with an optional sign and leading spaces, or hex after $, x, X, 0x
// or 0X. The value must fit a signed 32-bit integer and only its low 16 bits are kept. 70000 -
// 65536 = 4464, 65535 wraps to -1, 2147483647 keeps 0xFFFF and gives -1, and -2147483648 keeps 0.
// Text past the 32-bit range, trailing blanks, a leading tab, an exponent, a bare prefix or sign,
// and doubled signs or prefixes all leave the previous value.
TEST(CountdownValue, FollowsTheNumberSyntaxAndKeepsTheLow16Bits) {
  const struct {
    std::u16string text;
    std::int16_t expected;  // with 7 as the previous countdown
  } rows[] = {
      {u"30", 30},          {u"$1E", 30},        {u"x1e", 30},         {u"X1E", 30},       {u"0x1E", 30},
      {u"0X1e", 30},        {u"  10", 10},       {u"+10", 10},         {u"-5", -5},        {u"-$A", -10},
      {u"0010", 10},        {u"70000", 4464},    {u"65535", -1},       {u"32768", -32768}, {u"2147483647", -1},
      {u"-2147483648", 0},  {u"-$80000000", 0},  {u"2147483648", 7},   {u"$80000000", 7},  {u"$FFFFFFFF", 7},
      {u"", 7},             {u" ", 7},           {u"10 ", 7},          {u"\t10", 7},       {u"1e1", 7},
      {u"$", 7},            {u"0x", 7},          {u"-", 7},            {u"+-1", 7},        {u"- 1", 7},
      {u"ten", 7},          {u"99999999999999999999", 7},              {u"$1G", 7},        {u"0x0x1", 7},
  };
  // The 7 passed here is the fallback each refused row expects, so a row expecting 7 means the
  // text was rejected.
  for (const auto& row : rows) EXPECT_EQ(CountdownFromText(row.text, 7), row.expected) << '"' << ToUtf8(row.text) << '"';
}

// A switch must be the whole argument once blanks, tabs, CR and LF are trimmed from both ends, and
// case does not matter. It must start with a slash, with no blank after the slash and nothing
// after the name, so "-silent", "/silent:1", "/debugx" and "/ debug" set nothing. Argument 0 is
// scanned as well.
TEST(Switches, AreFoundInAnyCaseAndBetweenBlanksOnly) {
  const struct {
    std::vector<std::u16string> arguments;
    bool debug, silent;
  } rows[] = {
      {{u"C:\\Setup\\Korvel.exe"}, false, false},
      {{u"korvel.exe", u" /DEBUG ", u"/silent"}, true, true},
      {{u"korvel.exe", u"/Silent"}, false, true},
      {{u"korvel.exe", u"-silent", u"/silent:1", u"/debugx", u"/ debug"}, false, false},
      {{u"/debug"}, true, false},  // the program's own position is looked at too
      {{u"korvel.exe", u"\t/debug\r\n"}, true, false},
  };
  for (const auto& row : rows) {
    TRunOptions options;
    ReadSwitches(row.arguments, options);
    std::string joined;
    // Each argument goes in brackets, so the failure message shows any leading or trailing blanks
    // it had.
    for (const auto& a : row.arguments) joined.append("[").append(ToUtf8(a)).append("]");
    EXPECT_EQ(options.DebugMode, row.debug) << joined;
    EXPECT_EQ(options.SilentMode, row.silent) << joined;
  }
}

// A bare "/exitcode" sets ExitCodes. A bare "/result", or "/result:" with nothing or only blanks
// after the colon, selects kDefaultResultFile. Otherwise the path after the colon is trimmed at
// both ends but keeps its inner blanks. Near names and "/result=" are ignored, a later /result
// replaces an earlier one, and none of these switches touch debug or silent mode.
TEST(Switches, ExitCodeAndResultFileForDeployment) {
  const char16_t* none = nullptr;
  const struct {
    std::vector<std::u16string> arguments;
    bool exitCodes;
    const char16_t* resultFile;
  } rows[] = {
      {{u"korvel.exe"}, false, none},
      {{u"korvel.exe", u" /ExitCode "}, true, none},
      {{u"korvel.exe", u"/exitcodes", u"/exit", u"/results", u"-result", u"/result="}, false, none},
      {{u"korvel.exe", u"/RESULT"}, false, kDefaultResultFile},
      {{u"korvel.exe", u"/result:"}, false, kDefaultResultFile},
      {{u"korvel.exe", u"/result:  "}, false, kDefaultResultFile},
      {{u"korvel.exe", u"/Result:\\\\Server\\Share\\%ComputerName%.json"}, false,
       u"\\\\Server\\Share\\%ComputerName%.json"},
      {{u"korvel.exe", u" /result: D:\\Logs\\Korvel Result.json "}, false, u"D:\\Logs\\Korvel Result.json"},
      {{u"korvel.exe", u"/result:C:\\a.json", u"/exitcode", u"/result"}, true, kDefaultResultFile},  // the last counts
  };
  for (const auto& row : rows) {
    TRunOptions options;
    ReadSwitches(row.arguments, options);
    std::string joined;
    for (const auto& a : row.arguments) joined.append("[").append(ToUtf8(a)).append("]");
    EXPECT_EQ(options.ExitCodes, row.exitCodes) << joined;
    EXPECT_EQ(options.ResultFile.has_value(), row.resultFile != nullptr) << joined;
    // The texts are compared only when both exist, since the has_value check above already reports
    // a mismatch and dereferencing an empty optional is undefined.
    if (row.resultFile && options.ResultFile) {
      EXPECT_EQ(ToUtf8(*options.ResultFile), ToUtf8(row.resultFile)) << joined;
    }
    EXPECT_FALSE(options.DebugMode || options.SilentMode) << joined;
  }
}

// Fixes every field's starting value, including the 30-second countdown, for a record that
// ReadSwitches has not touched.
TEST(RunOptionsRecord, StartsWithTheDocumentedValues) {
  const TRunOptions options;
  EXPECT_FALSE(options.DebugMode);
  EXPECT_FALSE(options.SilentMode);
  EXPECT_FALSE(options.RebootWhenFinish);
  EXPECT_EQ(options.CountdownSeconds, 30);
  EXPECT_FALSE(options.ExitCodes);
  EXPECT_FALSE(options.ResultFile);
  EXPECT_FALSE(options.RequireIntegrity);
}

// RequireIntegrity follows the same whole-argument rule: a value after a colon, a dash prefix or a
// part of the name sets nothing.
TEST(Switches, RequireIntegrityIsFoundLikeTheOthers) {
  const struct {
    std::vector<std::u16string> arguments;
    bool expected;
  } rows[] = {
      {{u"korvel.exe"}, false},
      {{u"korvel.exe", u" /RequireIntegrity "}, true},
      {{u"korvel.exe", u"/requireintegrity", u"/silent"}, true},
      {{u"korvel.exe", u"/requireintegrity:1", u"-requireintegrity", u"/require", u"/integrity"}, false},
  };
  for (const auto& row : rows) {
    TRunOptions options;
    ReadSwitches(row.arguments, options);
    // Only the last argument is streamed, which is enough to tell the rows apart.
    EXPECT_EQ(options.RequireIntegrity, row.expected) << ToUtf8(row.arguments.back());
  }
}

}  // namespace

namespace {

// Only ASCII decimal digits with no sign, blank, prefix or point are accepted. Leading zeros are
// fine, and 4294967295 is the largest value; one more gives nothing. A digit from another script,
// such as U+0665, is refused.
TEST(Counts, AreDecimalDigitsOnlyAndFitIn32Bits) {
  const struct {
    std::u16string text;
    std::optional<std::uint32_t> expected;
  } rows[] = {
      {u"0", 0u},          {u"300", 300u},       {u"007", 7u},           {u"4294967295", 4294967295u},
      {u"4294967296", {}}, {u"99999999999", {}}, {u"", {}},              {u" 5", {}},
      {u"5 ", {}},         {u"-1", {}},          {u"+1", {}},            {u"0x10", {}},
      {u"$10", {}},        {u"1.5", {}},         {u"\u0665", {}},  // an Arabic-Indic five is no digit here
  };
  for (const auto& row : rows) EXPECT_EQ(ParseCount(row.text), row.expected) << '"' << ToUtf8(row.text) << '"';
}

}  // namespace
