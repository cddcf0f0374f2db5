// Result files read back: a file as Korvel writes it with every field, the texts its strings may
// hold, files that are broken, cut off or hostile, and the JSON reader underneath.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "planner/report/json_reader.h"
#include "planner/report/result_run.h"
#include "sysinfo/errors.h"

namespace {

// A result file as ResultJson writes it (installer/result/result_json.cpp), with every field it
// knows: a row that needs a restart, one started again after 1618, one refused by its installer
// check (no exit code), one ended at its time limit, one that ended with 18; a row not run; a
// package file that adds nothing and a command left out. Strings hold escapes, umlauts as UTF-8,
// and a character beyond the 16-bit range both raw and as an escaped pair.
constexpr std::string_view kKorvelFile = R"json({"schema": "korvel-result/1", "korvelVersion": "1.0.0", "computer": "PC-042",
  "windows": {"version": "6.1.7601.17514", "architecture": "x64", "language": 1031},
  "started": "2026-12-13T07:58:02.125Z", "ended": "2026-12-13T08:01:44.310Z",
  "outcome": "run", "exitCode": 1603, "restart": false, "pendingRestart": ["RebootPending", "PendingFileRenameOperations"],
  "ran": [
    {"id": "hotfix", "group": "Updates", "name": "Beispiel-Hotfix", "commandLine": "C:\\Korvel\\packages\\hotfix\\setup.exe /q", "exitCode": 3010, "result": "Fertig (Reboot required)", "started": "2026-12-13T07:58:40.002Z", "durationMs": 5120},
    {"id": "zip", "group": null, "name": "Zip \"7\"", "commandLine": "msiexec.exe /i \"C:\\P Q\\zip.msi\" /qn", "exitCode": 1603, "result": "Fehlgeschlagen. Fehlercode: 1603 (0x00000643)", "started": "2026-12-13T07:58:45.000Z", "durationMs": 1500, "tries": [{"exitCode": 1618, "started": "2026-12-13T07:58:43.000Z", "durationMs": 10}, {"exitCode": 1603, "started": "2026-12-13T07:58:45.000Z", "durationMs": 1500}]},
    {"id": "viewer", "group": "Grün", "name": "Betrachter \ud83d\ude00 😀", "commandLine": "", "exitCode": null, "result": "Prüfsumme falsch", "started": "2026-12-13T07:59:00.000Z", "durationMs": 0, "integrity": {"passed": false, "reason": "the installer's SHA-256 does not match its sha256", "expectedSha256": "AB", "foundSha256": "cd", "signatureStatus": "0x800B0100"}},
    {"id": "slow", "group": "Tools", "name": "Slow", "commandLine": "slow.exe", "exitCode": 1460, "result": "Fehlgeschlagen. Fehlercode: 1460", "started": "2026-12-13T08:00:00.000Z", "durationMs": 60000, "timedOut": true, "reason": "ended after 60 seconds: its time limit passed"},
    {"id": "dotnet", "group": "Tools", "name": "Tab\there", "commandLine": "ndp.exe /q", "exitCode": 18, "result": "Fertig", "started": "2026-12-13T08:01:00.000Z", "durationMs": 40000}],
  "notRun": [
    {"id": "viewer", "group": "Werkzeuge", "name": "Beispielbetrachter", "reason": "not checked"}],
  "notOffered": [
    {"file": "C:\\Korvel\\legacy\\package.xml", "command": 0, "id": "", "group": null, "name": "", "path": "", "reason": "package check: os 6.1.7601.17514 < 6.0 is false"},
    {"file": "C:\\K\\b\\package.xml", "command": 2, "id": "b", "group": "Tools", "name": "B", "path": "c:\\k\\b\\setup.exe", "reason": "arch x64 does not match x86"}]}
)json";

// The fields every file must have; a case adds fields behind them, and of a field given twice the
// last counts, so a case may also replace one of these.
std::string File(std::string_view fields = {}) {
  // Holds the four fields a file cannot do without; every case built on it reads as a good file
  // unless its added fields break it, so the tests for a missing field write their files out in
  // full instead.
  std::string file = R"({"schema": "korvel-result/1", "ended": "2026-12-13T08:01:44.310Z", "outcome": "run", "exitCode": 0)";
  // Without added fields no comma is written, so File() alone is still valid JSON.
  if (!fields.empty()) file += ", " + std::string(fields);
  return file + "}";
}

// Turns a state into its name so a failing comparison prints words rather than numbers; "?" comes
// back only for a value outside the four states.
const char* StateName(RowState state) {
  switch (state) {
    case RowState::Succeeded: return "Succeeded";
    case RowState::Failed: return "Failed";
    case RowState::NotRun: return "NotRun";
    case RowState::NotOffered: return "NotOffered";
  }
  return "?";
}

// Every field of a row on one line, so that a difference shows where it is.
std::string Describe(const ResultRow& row) {
  // A group prints in brackets when HasGroup is set and otherwise as "none" followed by whatever
  // Group holds, so a stray group text behind a false flag still shows as a difference; booleans
  // print as 0 or 1.
  return std::string(StateName(row.State)) + " id=" + ToUtf8(row.Id) + " group=" +
         (row.HasGroup ? "[" + ToUtf8(row.Group) + "]" : "none" + ToUtf8(row.Group)) + " name=" + ToUtf8(row.Name) +
         " exit=" + (row.ExitCode ? std::to_string(*row.ExitCode) : "none") + " text=" + ToUtf8(row.Text) +
         " restart=" + std::to_string(row.RestartNeeded) + " timedOut=" + std::to_string(row.TimedOut) +
         " file=" + ToUtf8(row.File) + " command=" + std::to_string(row.Command);
}

// One string per row, so a failing vector comparison points at the row that differs.
std::vector<std::string> Describe(const std::vector<ResultRow>& rows) {
  std::vector<std::string> described;
  for (const ResultRow& row : rows) described.push_back(Describe(row));
  return described;
}

// Expects a run and no problem text; on failure it prints the problem and the bytes and returns an
// empty ResultRun, so the caller's checks fail instead of reading an empty optional. The stem
// stands in for the computer name when the file gives none.
ResultRun ReadGood(std::string_view bytes, const std::u16string& stem = u"STEM") {
  ReadResult read = ReadResultRun(bytes, stem);
  EXPECT_TRUE(read.Run) << ToUtf8(read.Problem) << "\n" << bytes;
  EXPECT_TRUE(!read.Run || read.Problem.empty());
  return read.Run.value_or(ResultRun{});
}

// Expects the read to fail and returns its problem as UTF-8 for comparison with the expected
// reason.
std::string ProblemOf(std::string_view bytes) {
  const ReadResult read = ReadResultRun(bytes, u"STEM");
  EXPECT_FALSE(read.Run) << bytes;
  return ToUtf8(read.Problem);
}

TEST(ResultRun, ReadsEveryFieldOfAFileAsKorvelWritesIt) {
  // Only the fields ResultRun holds are compared; the version, command lines, tries, durations and
  // integrity object of the file are not checked here.
  const ResultRun run = ReadGood(kKorvelFile);
  EXPECT_EQ(run.Computer, u"PC-042");
  EXPECT_EQ(run.WindowsVersion, u"6.1.7601.17514");
  EXPECT_EQ(run.Architecture, u"x64");
  EXPECT_EQ(run.Language, 1031);
  EXPECT_EQ(run.Started, u"2026-12-13T07:58:02.125Z");
  EXPECT_EQ(run.Ended, u"2026-12-13T08:01:44.310Z");
  EXPECT_EQ(run.Outcome, u"run");
  // The exit code is held as an unsigned number, hence the 1603u.
  EXPECT_EQ(run.ExitCode, 1603u);
  EXPECT_FALSE(run.RestartStarted);
  // Pending restart entries are kept in file order.
  EXPECT_EQ(run.PendingRestart, (std::vector<std::u16string>{u"RebootPending", u"PendingFileRenameOperations"}));

  // Rows come in the order ran, notRun, notOffered, each list in file order; the "viewer" id
  // appears twice, once failed and once not run, and both rows are kept. "hotfix" ends with 3010,
  // which sets RestartNeeded and still counts as success. "zip" has a null group, which leaves
  // HasGroup false, and its exit code is the record's own 1603, not the 1618 of its first try.
  // "viewer" has a null exit code, so it has none and fails; its escaped pair and its raw
  // four-byte character decode to the same character. "slow" has TimedOut set, and its text comes
  // from "result", not from the record's "reason". "dotnet" ends with 18, which counts as success,
  // and the escaped tab in its name becomes a real tab. The first not-offered record has empty id,
  // name and path and a null group, so it keeps only its reason, file and command.
  const std::vector<ResultRow> expected = {
      {.State = RowState::Succeeded, .Id = u"hotfix", .Group = u"Updates", .HasGroup = true, .Name = u"Beispiel-Hotfix",
       .ExitCode = 3010, .Text = u"Fertig (Reboot required)", .RestartNeeded = true},
      {.State = RowState::Failed, .Id = u"zip", .Name = u"Zip \"7\"", .ExitCode = 1603,
       .Text = u"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"},
      {.State = RowState::Failed, .Id = u"viewer", .Group = u"Grün", .HasGroup = true,
       .Name = u"Betrachter \U0001F600 \U0001F600", .Text = u"Prüfsumme falsch"},
      {.State = RowState::Failed, .Id = u"slow", .Group = u"Tools", .HasGroup = true, .Name = u"Slow", .ExitCode = 1460,
       .Text = u"Fehlgeschlagen. Fehlercode: 1460", .TimedOut = true},
      {.State = RowState::Succeeded, .Id = u"dotnet", .Group = u"Tools", .HasGroup = true, .Name = u"Tab\there",
       .ExitCode = 18, .Text = u"Fertig"},
      {.State = RowState::NotRun, .Id = u"viewer", .Group = u"Werkzeuge", .HasGroup = true,
       .Name = u"Beispielbetrachter", .Text = u"not checked"},
      {.State = RowState::NotOffered, .Text = u"package check: os 6.1.7601.17514 < 6.0 is false",
       .File = u"C:\\Korvel\\legacy\\package.xml", .Command = 0},
      {.State = RowState::NotOffered, .Id = u"b", .Group = u"Tools", .HasGroup = true, .Name = u"B",
       .Text = u"arch x64 does not match x86", .File = u"C:\\K\\b\\package.xml", .Command = 2},
  };
  // Comparing one line per row shows which row and which field differ.
  EXPECT_EQ(Describe(run.Rows), Describe(expected));
}

TEST(ResultRun, DecodesEveryEscapeAndKeepsMarkupAsText) {
  struct Case {
    const char* json;  // the string as the file writes it, without its quotes
    std::u16string text;
  };
  const Case cases[] = {
      {R"(say \"hi\")", u"say \"hi\""},
      {R"(C:\\Korvel\\setup.exe)", u"C:\\Korvel\\setup.exe"},
      {R"(a\nb\tc\rd\be\ff\/g)", u"a\nb\tc\rd\be\ff/g"},
      {R"(Gr\u00fcn \u00FC)", u"Grün ü"},
      {"Grün", u"Grün"},
      {R"(\u20ac \u0041)", u"€ A"},
      {R"(\ud83d\ude00 \uD83D\uDE00)", u"\U0001F600 \U0001F600"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {R"(\u0000end)", std::u16string(u"\0end", 4)},
      {R"(<script>alert(\"x\")</script> &amp; \u003cb\u003e)", u"<script>alert(\"x\")</script> &amp; <b>"},
      // Half a surrogate pair reads as U+FFFD; what follows it stays.
      {R"(\ud800x)", u"\xFFFDx"},
      {R"(\udc00)", u"\xFFFD"},
      {R"(\ud800\u0041)", u"\xFFFD" u"A"},
      {R"(\ud800\ue000)", u"\xFFFD\xE000"},
      {R"(\ud800\ud800\udc00)", u"\xFFFD\U00010000"},
      {R"(\ude00\ud83d)", u"\xFFFD\xFFFD"},
      {"", u""},
  };
  for (const Case& c : cases) {
    // Each string goes into both the computer name and the result text of one ran record, so the
    // same decoding is checked in a top-level field and in a list item.
    const ResultRun run = ReadGood(File(std::string(R"("computer": ")") + c.json + R"(", "ran": [{"result": ")" +
                                        c.json + "\"}]"));
    // An empty computer name gives the stem instead, so the empty case expects "STEM" here while
    // the row text stays empty.
    EXPECT_EQ(ToUtf8(run.Computer), ToUtf8(c.text.empty() ? u"STEM" : c.text)) << c.json;
    // ASSERT ends the test before Rows[0] is read when a case yields no row.
    ASSERT_EQ(run.Rows.size(), 1u);
    EXPECT_EQ(run.Rows[0].Text, c.text) << c.json;
  }
}

TEST(ResultRun, ReadsWhatOlderOrLaterFilesMayHoldOrLeaveOut) {
  struct Case {
    std::string file;
    std::u16string computer;
    std::size_t rows;
  };
  const Case cases[] = {
      // No lists, no windows, no "started", no "restart": none of them, and the file's stem names it.
      {File(), u"STEM", 0},
      {File(R"("computer": null)"), u"STEM", 0},
      {File(R"("computer": "")"), u"STEM", 0},
      {"\xEF\xBB\xBF" + File(R"("computer": "BOM")"), u"BOM", 0},
      {" \r\n\t" + File(R"("computer": "SPACE")") + "\r\n\t ", u"SPACE", 0},
      // Fields the reader does not know are skipped, whatever they hold.
      {File(R"("future": {"a": [1, 2.5e-3, {"b": null}], "c": true}, "computer": "PC", "ran": [{"x": [{}], "id": "a"}])"),
       u"PC", 1},
      // Names written with escapes are the same names.
      {File(R"("comp\u0075ter": "ESCAPED", "\u0072an": [{}, {}])"), u"ESCAPED", 2},
      // Of a field given twice, the last counts.
      {File(R"("computer": "FIRST", "computer": "LAST", "ran": [{}], "ran": [])"), u"LAST", 0},
      {File(R"("ran": [], "notRun": [], "notOffered": [], "pendingRestart": [], "windows": {})"), u"STEM", 0},
  };
  for (const Case& c : cases) {
    const ResultRun run = ReadGood(c.file);
    // Compared as UTF-8 so a difference prints readably.
    EXPECT_EQ(ToUtf8(run.Computer), ToUtf8(c.computer)) << c.file;
    EXPECT_EQ(run.Rows.size(), c.rows) << c.file;
    // No case replaces "ended", so every run keeps the one File() writes.
    EXPECT_EQ(run.Ended, u"2026-12-13T08:01:44.310Z");
  }
  // A "restart" of true sets RestartStarted.
  EXPECT_TRUE(ReadGood(File(R"("restart": true)")).RestartStarted);
  // A record may leave out all but its list: no id, no group, no name, no exit code. A group of
  // "" is none, as Korvel writes none as null.
  const ResultRun bare = ReadGood(File(R"("ran": [{}], "notRun": [{"group": ""}], "notOffered": [{"group": null}])"));
  // The notRun group "" and the notOffered null group both leave HasGroup false with an empty
  // group, and a ran record without an exit code fails.
  EXPECT_EQ(Describe(bare.Rows), Describe(std::vector<ResultRow>{{.State = RowState::Failed},
                                            {.State = RowState::NotRun},
                                            {.State = RowState::NotOffered}}));
}

TEST(ResultRun, AnExitCodeMakesTheRowSucceedOrFail) {
  struct Case {
    const char* record;
    RowState state;
    std::optional<std::uint32_t> exitCode;
    bool restartNeeded, timedOut;
  };
  // 0, 18 and 3010 succeed and only 3010 sets RestartNeeded; every other code shown fails, as does
  // a missing or null exit code, while the whole unsigned 32-bit range up to 4294967295 is
  // accepted as a value.
  const Case cases[] = {
      {R"("exitCode": 0)", RowState::Succeeded, 0, false, false},
      {R"("exitCode": 18)", RowState::Succeeded, 18, false, false},
      {R"("exitCode": 3010)", RowState::Succeeded, 3010, true, false},
      {R"("exitCode": 1641)", RowState::Failed, 1641, false, false},
      {R"("exitCode": 1)", RowState::Failed, 1, false, false},
      {R"("exitCode": 4294967295)", RowState::Failed, 4294967295u, false, false},
      {R"("exitCode": 3221225477)", RowState::Failed, 3221225477u, false, false},
      {R"("exitCode": null)", RowState::Failed, std::nullopt, false, false},
      {R"("result": "no exit code at all")", RowState::Failed, std::nullopt, false, false},
      {R"("exitCode": 1460, "timedOut": true)", RowState::Failed, 1460, false, true},
      {R"("exitCode": 0, "timedOut": false)", RowState::Succeeded, 0, false, false},
  };
  for (const Case& c : cases) {
    // Each record is the only item of "ran".
    const ResultRun run = ReadGood(File(std::string(R"("ran": [{)") + c.record + "}]"));
    ASSERT_EQ(run.Rows.size(), 1u) << c.record;
    EXPECT_EQ(StateName(run.Rows[0].State), StateName(c.state)) << c.record;
    EXPECT_EQ(run.Rows[0].ExitCode, c.exitCode) << c.record;
    EXPECT_EQ(run.Rows[0].RestartNeeded, c.restartNeeded) << c.record;
    EXPECT_EQ(run.Rows[0].TimedOut, c.timedOut) << c.record;
  }
  // IsSuccessExitCode draws the same line as the row states above, and 1618 and 17 fail as well.
  EXPECT_TRUE(IsSuccessExitCode(0) && IsSuccessExitCode(18) && IsSuccessExitCode(3010));
  EXPECT_FALSE(IsSuccessExitCode(1) || IsSuccessExitCode(1641) || IsSuccessExitCode(1618) || IsSuccessExitCode(17));
}

TEST(ResultRun, TimesMustBeKorvelsForm) {
  // Every good time has the one form of date, "T", time with three digits of milliseconds and "Z";
  // the cases include leap days of a year divisible by 4 and of one divisible by 400, and the last
  // day of a year.
  const std::string good[] = {"2026-12-13T07:58:02.125Z", "1601-01-01T00:00:00.000Z", "2024-02-29T23:59:59.999Z",
                              "2000-02-29T12:00:00.000Z", "2026-12-31T00:00:00.000Z"};
  for (const std::string& time : good) {
    const ResultRun run = ReadGood(File(R"("started": ")" + time + R"(", "ended": ")" + time + "\""));
    // A good time is kept as its text, unchanged.
    EXPECT_EQ(ToUtf8(run.Started), time);
    EXPECT_EQ(ToUtf8(run.Ended), time);
  }
  // The bad ones drop the milliseconds or the Z, put a space for T, or give an offset. Others name
  // a month or day that does not exist: month 13 or 0, day 0, a leap day in a common year or in a
  // century year not divisible by 400, or a 31st of a 30-day month. The rest use hour 24, minute
  // or second 60, lower-case letters, a leading sign or a full-width digit.
  const std::string bad[] = {"yesterday", "", "2026-12-13T07:58:02Z", "2026-12-13T07:58:02.125", "2026-12-13 07:58:02.125Z",
                             "2026-12-13T07:58:02.125+01:00", "2026-13-01T00:00:00.000Z", "2026-00-01T00:00:00.000Z",
                             "2026-02-29T00:00:00.000Z", "1900-02-29T00:00:00.000Z", "2026-04-31T00:00:00.000Z",
                             "2026-12-00T00:00:00.000Z", "2026-12-13T24:00:00.000Z", "2026-12-13T07:60:00.000Z",
                             "2026-12-13T07:58:60.000Z", "2026-12-13t07:58:02.125z", "+026-12-13T07:58:02.125Z",
                             "２026-12-13T07:58:02.125Z"};
  for (const std::string& time : bad) {
    // Each is refused in either field with a reason that quotes the value.
    EXPECT_EQ(ProblemOf(File(R"("ended": ")" + time + "\"")), "\"ended\" is not a time: \"" + time + "\"");
    EXPECT_EQ(ProblemOf(File(R"("started": ")" + time + "\"")), "\"started\" is not a time: \"" + time + "\"");
  }
}

TEST(ResultRun, AFileThatIsNoKorvelResultSaysWhy) {
  struct Case {
    std::string file;
    std::string problem;
  };
  // Item numbers in reasons count from 1, and a field inside an item or inside "windows" is named
  // as "X of Y". A missing schema is reported as not a result file, while a wrong one is quoted;
  // the schema must match exactly, case and trailing space included.
  const Case cases[] = {
      {R"({"ended": "2026-12-13T08:01:44.310Z", "outcome": "run", "exitCode": 0})", R"(no "schema": not a Korvel result file)"},
      {"{}", R"(no "schema": not a Korvel result file)"},
      {"[]", "not a Korvel result file: not a JSON object"},
      {R"("korvel-result/1")", "not a Korvel result file: not a JSON object"},
      {File(R"("schema": "x/2")"), R"(unknown schema "x/2")"},
      {File(R"("schema": "korvel-result/2")"), R"(unknown schema "korvel-result/2")"},
      {File(R"("schema": "Korvel-Result/1")"), R"(unknown schema "Korvel-Result/1")"},
      {File(R"("schema": "korvel-result/1 ")"), R"(unknown schema "korvel-result/1 ")"},
      {File(R"("schema": 1)"), R"("schema" is not a string)"},
      // The schema is looked at before any other field.
      {File(R"("schema": "x/2", "exitCode": "x")"), R"(unknown schema "x/2")"},
      {R"({"schema": "korvel-result/1", "outcome": "run", "exitCode": 0})", R"(no "ended")"},
      {R"({"schema": "korvel-result/1", "ended": "2026-12-13T08:01:44.310Z", "exitCode": 0})", R"(no "outcome")"},
      {R"({"schema": "korvel-result/1", "ended": "2026-12-13T08:01:44.310Z", "outcome": "run"})", R"(no "exitCode")"},
      // Fields of the wrong kind.
      {File(R"("computer": 42)"), R"("computer" is not a string or null)"},
      {File(R"("windows": [])"), R"("windows" is not an object)"},
      {File(R"("windows": {"version": 6.1})"), R"("version" of "windows" is not a string)"},
      {File(R"("windows": {"architecture": null})"), R"("architecture" of "windows" is not a string)"},
      {File(R"("windows": {"language": "1031"})"), R"("language" of "windows" is not a number)"},
      {File(R"("ended": 20261213)"), R"("ended" is not a string)"},
      {File(R"("outcome": null)"), R"("outcome" is not a string)"},
      {File(R"("exitCode": "x")"), R"("exitCode" is not a number)"},
      {File(R"("exitCode": null)"), R"("exitCode" is not a number)"},
      {File(R"("restart": "yes")"), R"("restart" is not true or false)"},
      {File(R"("restart": 1)"), R"("restart" is not true or false)"},
      {File(R"("pendingRestart": "RebootPending")"), R"("pendingRestart" is not a list)"},
      {File(R"("pendingRestart": ["RebootPending", 1])"), R"("pendingRestart" item 2 is not a string)"},
      {File(R"("ran": {})"), R"("ran" is not a list)"},
      {File(R"("notRun": null)"), R"("notRun" is not a list)"},
      {File(R"("notOffered": "none")"), R"("notOffered" is not a list)"},
      {File(R"("ran": [1])"), R"("ran" item 1 is not an object)"},
      {File(R"("ran": [{}, [], {}])"), R"("ran" item 2 is not an object)"},
      {File(R"("ran": [{"exitCode": "x"}])"), R"("exitCode" of "ran" item 1 is not a number or null)"},
      {File(R"("ran": [{}, {"group": 5}])"), R"("group" of "ran" item 2 is not a string or null)"},
      {File(R"("ran": [{"id": null}])"), R"("id" of "ran" item 1 is not a string)"},
      {File(R"("ran": [{"name": ["a"]}])"), R"("name" of "ran" item 1 is not a string)"},
      {File(R"("ran": [{"result": false}])"), R"("result" of "ran" item 1 is not a string)"},
      {File(R"("ran": [{"timedOut": "true"}])"), R"("timedOut" of "ran" item 1 is not true or false)"},
      {File(R"("notRun": [{"reason": null}])"), R"("reason" of "notRun" item 1 is not a string)"},
      {File(R"("notOffered": [{"file": 1}])"), R"("file" of "notOffered" item 1 is not a string)"},
      {File(R"("notOffered": [{"command": "2"}])"), R"("command" of "notOffered" item 1 is not a number)"},
      {File(R"("notOffered": [{"group": {}}])"), R"("group" of "notOffered" item 1 is not a string or null)"},
      // Numbers out of the range of their field.
      {File(R"("exitCode": -1)"), R"("exitCode" is not a whole number from 0 to 4294967295: -1)"},
      {File(R"("exitCode": 4294967296)"), R"("exitCode" is not a whole number from 0 to 4294967295: 4294967296)"},
      {File(R"("exitCode": 1e3)"), R"("exitCode" is not a whole number from 0 to 4294967295: 1e3)"},
      {File(R"("exitCode": 3010.0)"), R"("exitCode" is not a whole number from 0 to 4294967295: 3010.0)"},
      {File(R"("exitCode": 123456789012345678901234567890123456789)"),
       R"("exitCode" is not a whole number from 0 to 4294967295: 123456789012345678901234567890...)"},
      {File(R"("ran": [{"exitCode": 99999999999999999999}])"),
       R"("exitCode" of "ran" item 1 is not a whole number from 0 to 4294967295: 99999999999999999999)"},
      {File(R"("windows": {"language": 2147483648})"),
       R"("language" of "windows" is not a whole number from -2147483648 to 2147483647: 2147483648)"},
      {File(R"("windows": {"language": -2147483649})"),
       R"("language" of "windows" is not a whole number from -2147483648 to 2147483647: -2147483649)"},
      {File(R"("notOffered": [{"command": -1}])"),
       R"("command" of "notOffered" item 1 is not a whole number from 0 to 2147483647: -1)"},
      // A value in a reason stays on one short line.
      {File(R"("ended": "line\nbreak \"quoted\"")"), R"("ended" is not a time: "line\u000abreak \"quoted\"")"},
      {File(R"("schema": ")" + std::string(59, 'x') + "ü" + std::string(50, 'x') + "\""),
       R"(unknown schema ")" + std::string(59, 'x') + R"(...")"},
  };
  // Each case must fail with exactly its reason. A value too long for a reason is cut and marked
  // with "...": the 39-digit exit code keeps 30 digits, and the schema keeps only the 59 x before
  // the two-byte ü, so that character is never split.
  for (const Case& c : cases) EXPECT_EQ(ProblemOf(c.file), c.problem) << c.file;
  // The limits themselves are in range.
  EXPECT_EQ(ReadGood(File(R"("windows": {"language": -2147483648})")).Language, INT32_MIN);
  EXPECT_EQ(ReadGood(File(R"("windows": {"language": 2147483647})")).Language, INT32_MAX);
  EXPECT_EQ(ReadGood(File(R"("exitCode": 4294967295)")).ExitCode, 4294967295u);
  // "-0" reads as the whole number 0.
  EXPECT_EQ(ReadGood(File(R"("exitCode": -0)")).ExitCode, 0u);
}

TEST(ResultRun, TextThatIsNotJsonSaysWhereAndWhy) {
  struct Case {
    std::string bytes;
    const char* problem;
  };
  // 10000 opening brackets, far past the limit; the error names the 65th bracket, at byte 64.
  const std::string deep(10000, '[');
  std::string deepObjects;
  // Each {"a": is five bytes, so the 65th opening brace sits at byte 64 × 5 = 320.
  for (int i = 0; i < 10000; ++i) deepObjects += R"({"a":)";
  // Input that ends too early is reported as cut off at its own length, even inside a byte-order
  // mark, an escape or a UTF-8 sequence; any other fault gives the offset of the byte that breaks
  // the grammar, such as the second object of "{} {}" at byte 3 or a second byte-order mark at
  // byte 3.
  const Case cases[] = {
      {"", "cut off at byte 0"},
      {" \n\t\r ", "cut off at byte 5"},
      {"\xEF\xBB\xBF", "cut off at byte 3"},
      {"\xEF\xBB", "cut off at byte 2"},
      {"{", "cut off at byte 1"},
      {R"({"schema")", "cut off at byte 9"},
      {R"({"schema": "korvel-res)", "cut off at byte 22"},
      {R"({"a": tru)", "cut off at byte 9"},
      {R"({"a": -)", "cut off at byte 7"},
      {R"({"a": 1.)", "cut off at byte 8"},
      {R"({"a": "\u12)", "cut off at byte 11"},
      {"{\"a\": \"\xC3", "cut off at byte 8"},
      {"{\"a\": \"\xF0\x9F\x98", "cut off at byte 10"},
      {deep, "not JSON at byte 64: nested deeper than 64 levels"},
      {deepObjects, "not JSON at byte 320: nested deeper than 64 levels"},
      {"x", "not JSON at byte 0: unexpected character"},
      {"{} {}", "not JSON at byte 3: unexpected character"},
      {R"({"a": 1,})", "not JSON at byte 8: unexpected character"},
      {R"({"a": [1,]})", "not JSON at byte 9: unexpected character"},
      {R"({"a" 1})", "not JSON at byte 5: unexpected character"},
      {R"({a: 1})", "not JSON at byte 1: unexpected character"},
      {R"({'a': 1})", "not JSON at byte 1: unexpected character"},
      {R"({"a": 1 // note)", "not JSON at byte 8: unexpected character"},
      {R"({"a": 01})", "not JSON at byte 7: unexpected character"},
      {R"({"a": +1})", "not JSON at byte 6: unexpected character"},
      {R"({"a": .5})", "not JSON at byte 6: unexpected character"},
      {R"({"a": 1e})", "not JSON at byte 8: unexpected character"},
      {R"({"a": NaN})", "not JSON at byte 6: unexpected character"},
      {R"({"a": True})", "not JSON at byte 6: unexpected character"},
      {R"({"a": nul1})", "not JSON at byte 9: unexpected character"},
      {R"({"a": [}])", "not JSON at byte 7: unexpected character"},
      {R"({"a": "\x"})", "not JSON at byte 7: bad escape"},
      {R"({"a": "\u12G4"})", R"(not JSON at byte 11: bad \u escape)"},
      {"{\"a\": \"tab\there\"}", "not JSON at byte 10: control character in a string"},
      {std::string("{\0}", 3), "not JSON at byte 1: unexpected character"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", "not JSON at byte 3: unexpected character"},
      // Bytes that are not UTF-8: a UTF-16 file, Latin-1, overlong forms, surrogates, beyond U+10FFFF.
      {std::string("\xFF\xFE{\0\"\0", 6), "not UTF-8 at byte 0"},
      {"{\"a\": \"Gr\xFCn\"}", "not UTF-8 at byte 9"},
      {"{\"a\": \"\xC0\xAF\"}", "not UTF-8 at byte 7"},
      {"{\"a\": \"\xE0\x80\xAF\"}", "not UTF-8 at byte 7"},
      {"{\"a\": \"\xED\xA0\x80\"}", "not UTF-8 at byte 7"},
      {"{\"a\": \"\xF4\x90\x80\x80\"}", "not UTF-8 at byte 7"},
      {"{\"a\": \"\xC3(\"}", "not UTF-8 at byte 7"},
      {"{\"a\": \"\\n\x80\"}", "not UTF-8 at byte 9"},
      {"{\"a\": \x80}", "not UTF-8 at byte 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProblemOf(c.bytes), c.problem) << c.bytes.substr(0, 40);
}

TEST(ResultRun, AFileCutOffAnywhereIsRefusedAsCutOff) {
  // With a byte-order mark in front, so that the cut goes through it too; the file's last line
  // break is where its value ends already.
  const std::string file = "\xEF\xBB\xBF" + std::string(kKorvelFile.substr(0, kKorvelFile.size() - 1));
  // Whole, the file gives the eight rows of the full test above.
  ASSERT_EQ(ReadGood(file).Rows.size(), 8u);
  // Every prefix from 0 bytes up to one short of the whole is tried, so the cut falls through the
  // mark, every token and every multi-byte character.
  for (std::size_t size = 0; size < file.size(); ++size) {
    // The view reads a prefix of the longer buffer, where the bytes past the cut still exist.
    const ReadResult read = ReadResultRun(std::string_view(file).substr(0, size), u"STEM");
    ASSERT_FALSE(read.Run) << size;
    // The bytes are copied, so that a read beyond them shows under the address sanitizer.
    ASSERT_EQ(ToUtf8(ReadResultRun(std::string(file, 0, size), u"STEM").Problem), "cut off at byte " + std::to_string(size));
  }
}

TEST(JsonDocument, KeepsTheValuesInDocumentOrderWithTheirMembers) {
  JsonDocument document;
  // Space before and after the value is allowed.
  ASSERT_TRUE(document.Parse(R"( {"a": [1, {"b": null}, []], "c": "x\ty", "d": -2.5e3, "e": true, "f": false} )"));
  // Values: {}, "a", [], 1, {}, "b", null, [], "c", "x\ty", "d", -2.5e3, "e", true, "f", false.
  ASSERT_EQ(document.ValueCount(), 16u);
  const JsonValue& root = document.Root();
  EXPECT_EQ(root.Kind, JsonKind::Object);
  // Length counts members: the root has five name-value pairs, which the walk below reaches by
  // stepping over two values each.
  EXPECT_EQ(root.Length, 5u);
  // End is the index one past the last value inside the root, here equal to ValueCount.
  EXPECT_EQ(root.End, 16u);

  std::vector<std::string> seen;
  // Next(root, name) gives the member's value and Next of that value the following name; nullptr
  // ends the loop after the last member.
  for (const JsonValue* name = document.First(root); name; name = document.Next(root, *document.Next(root, *name))) {
    const JsonValue& value = *document.Next(root, *name);
    // Kind is printed as its number: by the expected list an array is 5, a string 4, a number 3,
    // true 2 and false 1.
    seen.push_back(std::string(document.Text(*name)) + "=" + std::to_string(static_cast<int>(value.Kind)) + ":" +
                   std::string(document.Text(value)));
  }
  // Text gives a string decoded (the escaped \t is a real tab here), a number as written and
  // nothing for the other kinds.
  EXPECT_EQ(seen, (std::vector<std::string>{"a=5:", "c=4:x\ty", "d=3:-2.5e3", "e=2:", "f=1:"}));

  const JsonValue& list = *document.Next(root, *document.First(root));
  EXPECT_EQ(list.Length, 3u);
  std::vector<JsonKind> items;
  // Next steps over the members of a nested value, so the object inside the list counts as one
  // item and its "b" and null are not visited.
  for (const JsonValue* item = document.First(list); item; item = document.Next(list, *item)) items.push_back(item->Kind);
  EXPECT_EQ(items, (std::vector<JsonKind>{JsonKind::Number, JsonKind::Object, JsonKind::Array}));
  // The third item is the empty array, which has no first member.
  const JsonValue& empty = *document.Next(list, *document.Next(list, *document.First(list)));
  EXPECT_EQ(empty.Length, 0u);
  EXPECT_EQ(document.First(empty), nullptr);
  EXPECT_EQ(document.First(*document.First(list)), nullptr);  // a number has no members

  // Read again, the document forgets the first text.
  ASSERT_TRUE(document.Parse("\"\\u00fc\""));
  EXPECT_EQ(document.ValueCount(), 1u);
  EXPECT_EQ(document.Utf16(document.Root()), u"ü");
  // A byte-order mark is refused unless the second argument allows it.
  EXPECT_FALSE(document.Parse("\xEF\xBB\xBF{}"));  // a byte-order mark only when allowed
  EXPECT_TRUE(document.Parse("\xEF\xBB\xBF{}", true));
}

TEST(JsonDocument, NestsUpTo64Levels) {
  struct Nesting {
    const char* open;
    const char* close;
  };
  // Arrays and objects count toward the same depth.
  for (const Nesting nesting : {Nesting{"[", "]"}, Nesting{R"({"a": )", "}"}}) {
    const auto nested = [&](int depth) {
      std::string text;
      for (int i = 0; i < depth; ++i) text += nesting.open;
      text += "1";
      for (int i = 0; i < depth; ++i) text += nesting.close;
      return text;
    };
    JsonDocument document;
    // kMaxJsonDepth levels are accepted and one more fails.
    EXPECT_TRUE(document.Parse(nested(kMaxJsonDepth))) << nesting.open;
    // 64 arrays and the number make 65 values; 64 objects, their 64 names and the number make 129.
    EXPECT_EQ(document.ValueCount(), std::string_view(nesting.open).size() == 1 ? 65u : 129u);
    EXPECT_FALSE(document.Parse(nested(kMaxJsonDepth + 1))) << nesting.open;
    EXPECT_STREQ(document.Error().Reason, "nested deeper than 64 levels");
    // The error sits at the first opener past the limit, after 64 openers of one or six bytes:
    // byte 64 or 384.
    EXPECT_EQ(document.Error().Offset, kMaxJsonDepth * std::string_view(nesting.open).size());
  }
}

TEST(JsonDocument, WholeNumbersWithinTheirRange) {
  struct Case {
    const char* number;
    std::int64_t min, max;
    std::optional<std::int64_t> value;
  };
  // Whole accepts only digits with an optional minus, no fraction or exponent, within min and max
  // inclusive. "-0" is 0, and a number past the 64-bit range, even by one, gives nullopt rather
  // than wrapping.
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
  // A string that holds digits is not a number.
  EXPECT_EQ(text.Whole(text.Root(), 0, 10), std::nullopt);  // a string is no number
}

TEST(JsonDocument, Utf16OfBytesThatAreNotUtf8IsReplaced) {
  std::u16string text;
  AppendUtf16(text, "a\xFF" "b\xC3");
  AppendUtf16(text, "\xED\xA0\x80\xF0\x9F\x98\x80");
  // Each byte that does not begin a complete UTF-8 character becomes one U+FFFD: the \xFF, the
  // \xC3 cut off at the end of the first call, and each of the three bytes of the encoded
  // surrogate. The valid four-byte character after them becomes a surrogate pair. The first call's
  // trailing \xC3 is not joined with the second call's bytes.
  EXPECT_EQ(text, u"a\xFFFD" u"b\xFFFD\xFFFD\xFFFD\xFFFD\U0001F600");
}

}  // namespace
