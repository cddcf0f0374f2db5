/*
 * Renders a small hand-built fleet through the report code and pins the result. SmallFleet fills a
 * Report with two machines, two package rows, the texts those rows point at and one unread file.
 * Each test passes it, with the summary SummarizeRows makes of it, to ReportText or ReportJson.
 * One test compares the whole text byte for byte and one compares the whole JSON with its escapes.
 * A third stretches names and texts to check that the text wraps, cuts long names and drops
 * control characters, using Lines and Columns to split and measure it.
 */
#include <gtest/gtest.h>

#include "planner/report/report_text.h"
#include "planner/report/tests/fleet_fixture.h"
#include "sysinfo/errors.h"

namespace {

// Two machines and two rows: one failed on PC-2, one not offered there; PC-2 waits for a restart.
Report SmallFleet() {
  Report report;
  // The folder comes back in the header line of the text and, with its backslashes doubled, in the
  // JSON "folders" list.
  report.Folders = {u"\\\\srv\\results"};
  report.FilesFound = 3;
  // The last number of each machine row entry picks one of these strings, as the expected output
  // shows: 1 is printed with PC-2's failure of "runtime", 2 as the reason "tool" was not offered
  // there, and 0 is not printed at all.
  report.Texts = {u"Fertig", u"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)", u"package check: os 6.1 >= 10.0 is false"};
  // The second row has an empty group with its flag false, which the text prints as "(no group)"
  // and the JSON as null; its name holds markup and quotes, which the text keeps as they are and
  // the JSON only escapes the quotes of.
  report.Rows = {{u"runtime", u"Laufzeit", true, u"Runtime"}, {u"tool", u"", false, u"Tool <b>\"x\"</b>"}};
  report.Machines.push_back(HandMadeMachine(u"PC-1", 0, {{0, RowState::Succeeded, 0u, 0}, {1, RowState::Succeeded, 0u, 0}}));
  // The NotOffered entry carries no exit code and counts in NOff but not in Ran, so PC-2 shows Ran
  // 1, Fail 1, NRun 0, NOff 1.
  report.Machines.push_back(HandMadeMachine(u"PC-2", 1603, {{0, RowState::Failed, 1603u, 1}, {1, RowState::NotOffered, {}, 2}}));
  // A pending restart entry puts PC-2 among those waiting for a restart in the header and gives it
  // a line under Restarts that names the entry.
  report.Machines[1].PendingRestart = {u"RebootPending"};
  // The unread file shows as "(1 not read)" in the header and is listed with its reason at the end
  // of both outputs.
  report.Unread = {{u"\\\\srv\\results\\x.json", u"not JSON at byte 0: unexpected character"}};
  return report;
}

// Splits text at each '\n' without keeping it: "a\n\nb\n" gives "a", "", "b", since the loop stops
// once the end is reached and no empty line follows the last break. When no break is left, end is
// npos and substr takes the rest.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Columns of a UTF-8 line: one per character.
std::size_t Columns(const std::string& line) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "ä…" is five bytes but
  // two columns.
  std::size_t columns = 0;
  for (const char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  return columns;
}

}  // namespace

TEST(ReportOutput, TextTellsMachinesRowsAndUnreadFiles) {
  const Report report = SmallFleet();
  // The whole output is compared as one string so that any change of width, order, spacing or
  // wording shows.
  EXPECT_EQ(ReportText(report, SummarizeRows(report)),
            "Korvel results of 2 machines: 1 succeeded, 1 failed, 1 waiting for a restart\n"
            "2 package rows, from 3 result files below \\\\srv\\results (1 not read)\n"
            "\n"
            "Machines (Ran: rows run, Fail: of them failed, NRun: listed but not run, NOff: not offered)\n"
            "Computer        Outcome             Exit Windows              Ended (UTC)       Ran Fail NRun NOff\n"
            "PC-1            run                    0 6.1.7601.17514 x64   2026-12-13 08:01    2    0    0    0\n"
            "PC-2            run                 1603 6.1.7601.17514 x64   2026-12-13 08:01    1    1    0    1\n"
            "\n"
            "Restarts\n"
            "  PC-2: a restart was pending (RebootPending)\n"
            "\n"
            "Package rows (group / id / name)\n"
            "Laufzeit / runtime / Runtime\n"
            "  ran on 2: 1 succeeded, 1 failed\n"
            "  failed on 1, exit code 1603 (Fehlgeschlagen. Fehlercode: 1603 (0x00000643)): PC-2\n"
            "(no group) / tool / Tool <b>\"x\"</b>\n"
            "  ran on 1: 1 succeeded, 0 failed; not offered on 1\n"
            "  not offered on 1, package check: os 6.1 >= 10.0 is false: PC-2\n"
            "\n"
            "Files not read\n"
            "  \\\\srv\\results\\x.json: not JSON at byte 0: unexpected character\n");
}

TEST(ReportOutput, TextStaysWithinAHundredColumnsAndShowsNoControlCharacters) {
  Report report = SmallFleet();
  // The escape sequence must not reach the text, and the long name must be cut to fit its column.
  report.Machines[0].Computer = u"A-VERY-LONG-COMPUTER-NAME\x1b[31m";
  // The 300 x's form a word longer than a line, the umlauts make the width count differ from the
  // byte count, and the CR LF must not survive into the text.
  report.Texts[1] = std::u16string(300, u'x') + u" " + std::u16string(40, u'\u00e4') + u" \r\nzweite Zeile";
  report.Rows[0].Name = u"Name " + std::u16string(150, u'n');
  // Enough machines for the list of names to be cut.
  for (int i = 0; i < 30; ++i)
    report.Machines.push_back(HandMadeMachine(u"M-" + FromUtf8(std::to_string(i)), 1603, {{0, RowState::Failed, 1603u, 1}}));
  const std::string text = ReportText(report, SummarizeRows(report));
  for (const std::string& line : Lines(text)) {
    // Lines already removed the '\n' breaks, so any byte below 0x20 left here came through from
    // the input, such as the ESC or the CR.
    for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << line;
    // A word longer than a line stands alone on its line; every other line fits.
    if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos) {
      EXPECT_LE(Columns(line), 100u) << line;
    }
  }
  // The computer name is cut to its first 14 characters followed by an ellipsis.
  EXPECT_NE(text.find("A-VERY-LONG-CO\u2026"), std::string::npos) << text;
  // PC-2 and the 30 added machines make 31 failures of row 0; with 20 named, 31 − 20 leaves 11.
  EXPECT_NE(text.find("and 11 more"), std::string::npos) << text;  // PC-2 and 30 more failed: 20 named
}

TEST(ReportOutput, JsonNamesEveryMachineAndRowWithItsEscapes) {
  const Report report = SmallFleet();
  // Backslashes are doubled and quotes escaped while the markup of the "tool" name stays as it is;
  // the empty group becomes null, and each failure or not-offered reason is grouped with the
  // machines that gave it.
  EXPECT_EQ(
      ReportJson(report, SummarizeRows(report)),
      "{\"schema\": \"korvel-report/1\", \"folders\": [\"\\\\\\\\srv\\\\results\"], \"filesFound\": 3,\n"
      "  \"totals\": {\"machines\": 2, \"succeeded\": 1, \"failed\": 1, \"waitingForRestart\": 1, \"rows\": 2, "
      "\"unread\": 1},\n"
      "  \"machines\": [\n"
      "    {\"computer\": \"PC-1\", \"file\": \"\\\\\\\\srv\\\\results\\\\PC-1.json\", \"outcome\": \"run\", \"exitCode\": 0, "
      "\"succeeded\": true, \"windows\": {\"version\": \"6.1.7601.17514\", \"architecture\": \"x64\", \"language\": 1031}, "
      "\"started\": \"2026-12-13T07:58:02.125Z\", \"ended\": \"2026-12-13T08:01:44.310Z\", \"ran\": 2, \"failed\": 0, "
      "\"notRun\": 0, \"notOffered\": 0, \"restartStarted\": false, \"restartNeeded\": false, \"pendingRestart\": []},\n"
      "    {\"computer\": \"PC-2\", \"file\": \"\\\\\\\\srv\\\\results\\\\PC-2.json\", \"outcome\": \"run\", \"exitCode\": 1603, "
      "\"succeeded\": false, \"windows\": {\"version\": \"6.1.7601.17514\", \"architecture\": \"x64\", \"language\": 1031}, "
      "\"started\": \"2026-12-13T07:58:02.125Z\", \"ended\": \"2026-12-13T08:01:44.310Z\", \"ran\": 1, \"failed\": 1, "
      "\"notRun\": 0, \"notOffered\": 1, \"restartStarted\": false, \"restartNeeded\": false, "
      "\"pendingRestart\": [\"RebootPending\"]}],\n"
      "  \"rows\": [\n"
      "    {\"id\": \"runtime\", \"group\": \"Laufzeit\", \"name\": \"Runtime\", \"ran\": 2, \"succeeded\": [\"PC-1\"], "
      "\"failed\": [ {\"exitCode\": 1603, \"result\": \"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)\", "
      "\"machines\": [\"PC-2\"]}], \"notRun\": [], \"notOffered\": [], \"missing\": []},\n"
      "    {\"id\": \"tool\", \"group\": null, \"name\": \"Tool <b>\\\"x\\\"</b>\", \"ran\": 1, \"succeeded\": [\"PC-1\"], "
      "\"failed\": [], \"notRun\": [], \"notOffered\": [ {\"reason\": \"package check: os 6.1 >= 10.0 is false\", "
      "\"machines\": [\"PC-2\"]}], \"missing\": []}],\n"
      "  \"unread\": [\n"
      "    {\"file\": \"\\\\\\\\srv\\\\results\\\\x.json\", \"reason\": \"not JSON at byte 0: unexpected character\"}]}\n");
}
