/*
 * Tests of ReportBuilder, SummarizeRows and TotalsOf, fed with result files made by the fixture.
 * Grid and RowTitles flatten a Report into short strings so a test can compare a whole report in
 * one expectation. RunOf gives a run with a computer, an end time of the day and its ran records.
 * The tests fold a few files with ReportOf and check which run of a computer is kept and which
 * files go unread. They also check how records from different files land on shared rows, and how
 * rows are summarized and machines totalled.
 */
#include "planner/report/fleet_report.h"

#include <gtest/gtest.h>

#include "planner/report/tests/fleet_fixture.h"
#include "sysinfo/errors.h"

namespace {

using Files = std::vector<std::pair<std::u16string, std::string>>;

// One line per machine: its name, its run's end, and per row it names "id/name=" with S
// (succeeded), F and the exit code or "-" (failed), R (not run) or O (not offered), and the text.
std::vector<std::string> Grid(const Report& report) {
  std::vector<std::string> lines;
  for (const ReportMachine& m : report.Machines) {
    // substr(11, 5) cuts hour and minute out of the ISO end: "2026-12-13T08:00:00.000Z" gives
    // "08:00".
    std::string line = ToUtf8(m.Computer) + " " + ToUtf8(m.Ended).substr(11, 5) + ":";
    for (const ReportCell& cell : m.Cells) {
      const ReportRow& row = report.Rows[cell.Row];
      line += " " + ToUtf8(row.Id) + "/" + ToUtf8(row.Name) + "=";
      switch (cell.State) {
        case RowState::Succeeded: line += "S"; break;
        case RowState::Failed: line += "F" + (cell.ExitCode ? std::to_string(*cell.ExitCode) : "-"); break;
        case RowState::NotRun: line += "R"; break;
        case RowState::NotOffered: line += "O"; break;
      }
      // A cell's Text is an index into report.Texts, the report's single list of result and reason
      // texts.
      line += "(" + ToUtf8(report.Texts[cell.Text]) + ")";
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> RowTitles(const Report& report) {
  std::vector<std::string> titles;
  for (const ReportRow& row : report.Rows)
    titles.push_back((row.HasGroup ? ToUtf8(row.Group) : "-") + "/" + ToUtf8(row.Id) + "/" + ToUtf8(row.Name));
  return titles;
}

ResultFixture RunOf(const std::string& computer, const std::string& endedAt, std::vector<RanRecord> ran = {},
                  unsigned exitCode = 0) {
  ResultFixture run;
  run.Computer = computer;
  // endedAt is "HH:MM"; seconds and milliseconds are always zero, so two runs in the same minute
  // end at the same time.
  run.Ended = "2026-12-13T" + endedAt + ":00.000Z";
  run.Ran = std::move(ran);
  run.ExitCode = exitCode;
  return run;
}

// Both records name id tools, group Werkzeuge and name Tools, so they fall on the same row.
const RanRecord kToolsOk{"tools", "Werkzeuge", "Tools", 0};
const RanRecord kToolsFailed{"tools", "Werkzeuge", "Tools", 1603, "Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"};

}  // namespace

TEST(FleetReport, KeepsTheNewestRunOfEachComputerWhateverTheOrderOfTheFiles) {
  const std::string older = RunOf("PC-1", "08:00", {kToolsFailed}, 1603).Json();
  const std::string newer = RunOf("pc-1", "09:00", {kToolsOk}).Json();
  const std::vector<std::string> newest = {"pc-1 09:00: tools/Tools=S(Fertig)"};
  // The names differ only in case yet count as one computer, and the later end wins whichever file
  // comes first.
  EXPECT_EQ(Grid(ReportOf({{u"a.json", older}, {u"b.json", newer}})), newest);
  EXPECT_EQ(Grid(ReportOf({{u"a.json", newer}, {u"b.json", older}})), newest);
  // Every run, each as a machine of its own.
  const Report all = ReportOf({{u"a.json", newer}, {u"b.json", older}}, true);
  EXPECT_EQ(Grid(all), (std::vector<std::string>{
                           "PC-1 08:00: tools/Tools=F1603(Fehlgeschlagen. Fehlercode: 1603 (0x00000643))",
                           "pc-1 09:00: tools/Tools=S(Fertig)"}));
}

TEST(FleetReport, ListsFilesThatAreNoResultAndNeverCountsThemAsMachines) {
  const std::string good = RunOf("PC-1", "08:00", {kToolsOk}).Json();
  ResultFixture other = RunOf("PC-1", "08:00", {kToolsFailed}, 1603);
  const Report report = ReportOf({{u"R\\a.json", good},
                                  {u"R\\b.json", good},  // a copy: left out silently
                                  {u"R\\c.json", other.Json()},
                                  {u"R\\d.json", "{\"schema\": \"korvel-result/1\", \"computer\": \"PC-2\""},
                                  {u"R\\e.json", "<html>not a result</html>"}});
  EXPECT_EQ(Grid(report), (std::vector<std::string>{"PC-1 08:00: tools/Tools=S(Fertig)"}));
  // Three files are unread, in file order: the conflicting run c.json, the cut-off JSON and the
  // HTML.
  ASSERT_EQ(report.Unread.size(), 3u);
  EXPECT_EQ(ToUtf8(report.Unread[0].File), "R\\c.json");
  EXPECT_EQ(ToUtf8(report.Unread[0].Reason),
            "another file (R\\a.json) holds a different run of PC-1 that ended at the same time, "
            "2026-12-13T08:00:00.000Z");
  EXPECT_EQ(ToUtf8(report.Unread[1].File), "R\\d.json");
  EXPECT_EQ(ToUtf8(report.Unread[2].File), "R\\e.json");
  for (const UnreadFile& file : report.Unread) EXPECT_FALSE(file.Reason.empty());
  // FilesFound counts all five files, read or not, while the totals count the one machine and the
  // three unread files.
  EXPECT_EQ(report.FilesFound, 5u);
  const ReportTotals totals = TotalsOf(report);
  EXPECT_EQ(totals.Machines, 1u);
  EXPECT_EQ(totals.Unread, 3u);
}

TEST(FleetReport, MatchesEveryKindOfRecordToItsRow) {
  // rt exits 3010, a success that needs a restart, and the run's own exit code 3010 still counts
  // as a succeeded run.
  ResultFixture a = RunOf("A", "08:00", {kToolsOk, {"rt", "Laufzeit", "Runtime", 3010, "Fertig (Reboot required)"}}, 3010);
  a.NotRun = {{"viewer", "Werkzeuge", "Viewer"}};
  ResultFixture b = RunOf("B", "08:00", {kToolsFailed, {"viewer", "Werkzeuge", "Viewer", 0}}, 1603);
  // An English machine: the translation renames the group header; its left-out command is
  // named by id and name, so it counts for the German row too.
  b.NotOffered = {{"C:\\K\\rt\\package.xml", 1, "rt", "Runtime libraries", "Runtime", "arch x64 does not match x86"}};
  ResultFixture c = RunOf("C", "08:00");
  c.NotOffered = {
      // A whole package: every row of its id.
      {"C:\\K\\tools\\package.xml", 0, "tools", "Werkzeuge", "", "package check: os 6.1 >= 10.0 is false"},
      // A file written before records named their package: matched by the row's name.
      {"C:\\K\\viewer\\package.xml", 1, std::nullopt, "", "Viewer", "installer file c:\\k\\v.exe does not exist"},
      // No run lists it: a row of its own, named as the package names it.
      {"C:\\K\\new\\package.xml", 2, "new", "Neu", "Neu 2", "command check: file c:\\x does not exist"},
      // A file that yields no package: a row named by the file.
      {"C:\\K\\broken\\package.xml", 0, "", "", "", "the file holds no element"}};
  const Report report = ReportOf({{u"a", a.Json()}, {u"b", b.Json()}, {u"c", c.Json()}});
  // Rows come out ordered by group (Laufzeit, Neu, Werkzeuge) with the ungrouped row last; B's
  // English header "Runtime libraries" does not replace the rt row's group.
  EXPECT_EQ(RowTitles(report), (std::vector<std::string>{"Laufzeit/rt/Runtime", "Neu/new/Neu 2", "Werkzeuge/tools/Tools",
                                                         "Werkzeuge/viewer/Viewer", "-//C:\\K\\broken\\package.xml"}));
  // Cells follow row order, and a machine has cells only for rows its run names. C's tools cell
  // comes from the whole-package record (command 0, empty name); its viewer cell comes from the
  // record without an id, matched by name.
  EXPECT_EQ(Grid(report),
            (std::vector<std::string>{
                "A 08:00: rt/Runtime=S(Fertig (Reboot required)) tools/Tools=S(Fertig) viewer/Viewer=R(not checked)",
                "B 08:00: rt/Runtime=O(arch x64 does not match x86) tools/Tools=F1603(Fehlgeschlagen. Fehlercode: 1603 "
                "(0x00000643)) viewer/Viewer=S(Fertig)",
                "C 08:00: new/Neu 2=O(command check: file c:\\x does not exist) tools/Tools=O(package check: os 6.1 >= "
                "10.0 is false) viewer/Viewer=O(installer file c:\\k\\v.exe does not exist) /C:\\K\\broken\\package.xml=O(the "
                "file holds no element)"}));
  const ReportMachine& machineA = report.Machines[0];
  EXPECT_EQ(machineA.Ran, 2u);
  EXPECT_EQ(machineA.Failed, 0u);
  EXPECT_EQ(machineA.NotRun, 1u);
  // RestartNeeded comes from the rt record's 3010.
  EXPECT_TRUE(machineA.RestartNeeded);
  EXPECT_TRUE(machineA.RunSucceeded());
  // All four of C's notOffered records became cells, the one without an id and the broken file
  // included.
  EXPECT_EQ(report.Machines[2].NotOffered, 4u);
}

TEST(FleetReport, ARowNamedTwiceInOneRunCountsItsFailureThenItsSuccess) {
  // Two commands of one package without names of their own both show the package's name.
  const RanRecord second{"tools", "Werkzeuge", "Tools", 1, "Fehlgeschlagen. Fehlercode: 1 (0x00000001)"};
  // Within one run the failing record decides the cell, even though a success for the same row
  // comes first.
  EXPECT_EQ(Grid(ReportOf({{u"a", RunOf("A", "08:00", {kToolsOk, second}, 1603).Json()}})),
            (std::vector<std::string>{"A 08:00: tools/Tools=F1(Fehlgeschlagen. Fehlercode: 1 (0x00000001))"}));
  ResultFixture skipped = RunOf("B", "08:00", {kToolsOk});
  skipped.NotRun = {{"tools", "Werkzeuge", "Tools"}};
  // A ran record beats a notRun record for the same row.
  EXPECT_EQ(Grid(ReportOf({{u"b", skipped.Json()}})), (std::vector<std::string>{"B 08:00: tools/Tools=S(Fertig)"}));
}

TEST(FleetReport, RowsOnlyAReplacedRunNamedAreGone) {
  // The 08:00 run alone named old; once A's 09:00 run replaces it, no kept run names old and its
  // row disappears.
  const Report report = ReportOf({{u"a", RunOf("A", "08:00", {{"old", "", "Old", 0}}).Json()},
                                  {u"b", RunOf("A", "09:00", {kToolsOk}).Json()}});
  EXPECT_EQ(RowTitles(report), (std::vector<std::string>{"Werkzeuge/tools/Tools"}));
  EXPECT_EQ(Grid(report), (std::vector<std::string>{"A 09:00: tools/Tools=S(Fertig)"}));
}

TEST(FleetReport, SummarizesEachRowByResultReasonAndMissingMachines) {
  const RanRecord failedOther{"tools", "Werkzeuge", "Tools", 1618, "Fehlgeschlagen. Fehlercode: 1618 (0x00000652)"};
  ResultFixture skipped = RunOf("E", "08:30");
  skipped.NotRun = {{"tools", "Werkzeuge", "Tools", "the window was closed before its turn"}};
  const Report report = ReportOf({
      {u"a", RunOf("A", "08:00", {kToolsFailed}, 1603).Json()},
      {u"b", RunOf("B", "08:00", {failedOther}, 1618).Json()},
      {u"c", RunOf("C", "08:00", {kToolsFailed}, 1603).Json()},
      {u"d", RunOf("D", "10:00", {kToolsOk, {"hotfix", "Updates", "Hotfix", 0}}).Json()},
      {u"e", skipped.Json()},
      {u"f", RunOf("F", "11:00", {kToolsOk}).Json()},  // ran after the hotfix's success, without it
      {u"g", RunOf("G", "07:00").Json()},              // before it, and names nothing
  });
  const std::vector<RowSummary> summaries = SummarizeRows(report);
  ASSERT_EQ(RowTitles(report), (std::vector<std::string>{"Updates/hotfix/Hotfix", "Werkzeuge/tools/Tools"}));
  const auto names = [&](const std::vector<std::uint32_t>& machines) {
    std::string text;
    for (const std::uint32_t m : machines) text += ToUtf8(report.Machines[m].Computer);
    return text;
  };
  const RowSummary& hotfix = summaries[0];
  EXPECT_EQ(names(hotfix.Succeeded), "D");
  // Hotfix's only success ended at 10:00 on D; A, B, C, E and G ended earlier without naming it,
  // so they are missing.
  EXPECT_EQ(names(hotfix.Missing), "ABCEG");  // F's run ended after D's and does not name it: not missing
  const RowSummary& tools = summaries[1];
  EXPECT_EQ(names(tools.Succeeded), "DF");
  // Failures group by exit code and text: A and C share 1603, B alone has 1618.
  ASSERT_EQ(tools.Failed.size(), 2u);
  EXPECT_EQ(tools.Failed[0].ExitCode, 1603u);  // two machines before one
  EXPECT_EQ(names(tools.Failed[0].Machines), "AC");
  EXPECT_EQ(tools.Failed[1].ExitCode, 1618u);
  // FailedCount sums the machines of all failure groups: 2 + 1.
  EXPECT_EQ(tools.FailedCount, 3u);
  ASSERT_EQ(tools.NotRun.size(), 1u);
  EXPECT_EQ(ToUtf8(report.Texts[tools.NotRun[0].Text]), "the window was closed before its turn");
  EXPECT_EQ(tools.NotRunCount, 1u);
  // The latest tools success ended at 11:00 on F; only G ended earlier without a tools cell, since
  // A, B, C and E name the row as failed or not run.
  EXPECT_EQ(names(tools.Missing), "G");
}

TEST(FleetReport, TotalsCountSucceededFailedAndWaitingMachinesByTheirRun) {
  // Each case gives the run's exit code, whether Korvel restarted, its pendingRestart list and the
  // expected verdicts. A run waits for a restart on 3010 without a restart, or on any pending
  // entry whatever its exit code.
  const struct {
    unsigned exitCode;
    bool restart;
    std::vector<std::string> pending;
    bool succeeded, waiting;
  } cases[] = {
      {0, false, {}, true, false},
      {3010, false, {}, true, true},       // needs a restart Korvel did not start
      {1641, true, {}, true, false},       // Korvel restarted
      {1603, false, {}, false, false},
      {1618, false, {}, false, false},     // another installation ran: try again
      {350, false, {"RebootPending"}, false, true},
      {1602, false, {}, false, false},
      {0, false, {"PendingFileRenameOperations"}, true, true},
  };
  for (const auto& c : cases) {
    ResultFixture run = RunOf("A", "08:00", {}, c.exitCode);
    run.Restart = c.restart;
    run.PendingRestart = c.pending;
    const Report report = ReportOf({{u"a", run.Json()}});
    ASSERT_EQ(report.Machines.size(), 1u) << c.exitCode;
    EXPECT_EQ(report.Machines[0].RunSucceeded(), c.succeeded) << c.exitCode;
    EXPECT_EQ(report.Machines[0].WaitsForRestart(), c.waiting) << c.exitCode;
    const ReportTotals totals = TotalsOf(report);
    // Every machine is exactly one of succeeded and failed.
    EXPECT_EQ(totals.Succeeded + totals.Failed, 1u);
    EXPECT_EQ(totals.WaitingForRestart, c.waiting ? 1u : 0u);
  }
}

TEST(FleetReport, AComputerWithoutANameIsNamedByItsFile) {
  ResultFixture run = RunOf("", "08:00", {kToolsOk});
  const Report report = ReportOf({{u"R\\sub\\LAB-7.json", run.Json()}});
  ASSERT_EQ(report.Machines.size(), 1u);
  EXPECT_EQ(ToUtf8(report.Machines[0].Computer), "LAB-7");
  EXPECT_EQ(ToUtf8(report.Machines[0].File), "R\\sub\\LAB-7.json");
}
