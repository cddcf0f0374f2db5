/*
 * Tests ResultReporter against a fake machine: each test builds a reporter for a result file path,
 * feeds it a run record, left-out packages and commands, or listed rows, then checks the exit code
 * it reports and the JSON text the fake holds for that path. The fake is installed as the platform
 * before SetUp initializes the OS info, and the OS info is finished in TearDown.
 */
#include <gtest/gtest.h>

#include "installer/result/result_reporter.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "sysinfo/os_info.h"

namespace {

struct ResultReporterTest : ::testing::Test {
  FakePlatform machine;
  // Declared after machine, so it is built from an already constructed fake; swapping the two
  // members would hand it an unbuilt object.
  ScopedPlatform installed{machine};
  void SetUp() override { InitOSInfo(); }
  void TearDown() override { FinishOSInfo(); }

  // An unwritten file yields an empty string, so Holds then fails with the JSON printed instead of
  // the test crashing.
  std::string Written(const std::u16string& name = u"C:\\ZebLog.json") { return machine.FileBytes(name).value_or(""); }
  static bool Holds(const std::string& json, const std::string& part) { return json.find(part) != std::string::npos; }
};

RunRecord OneStep(std::uint32_t exitCode, bool restart) {
  RunRecord record;
  RunStep step;
  step.Id = u"a";
  step.ExitCode = exitCode;
  record.Steps.push_back(step);
  record.RestartPlanned = restart;
  return record;
}

TEST_F(ResultReporterTest, TheRunsRecordAndTheLeftOutGoToTheFileWithTheExitCode) {
  machine.SetEnvironment(u"COMPUTERNAME", u"PC-042");
  ResultReporter reporter(u"C:\\ZebLog.json");
  reporter.PackageLeftOut(u"C:\\K\\a\\package.xml", {}, u"package check: os");
  reporter.CommandLeftOut(u"C:\\K\\b\\package.xml", {u"b", u"Tools"}, 2, u"B", u"c:\\k\\b\\setup.exe",
                          u"installer file missing");
  // The expectations below show that the start time is taken before this bump and the end time
  // after it.
  machine.FileTime += 10000000;  // one second later
  // An empty returned note means the file was written; a failed write returns a note instead, as
  // the drive test shows.
  EXPECT_EQ(ToUtf8(reporter.RunEnded(OneStep(3010, false))), "");
  EXPECT_TRUE(reporter.RunTookPlace());
  EXPECT_EQ(reporter.ExitCode(), 3010u);
  const std::string json = Written();
  EXPECT_TRUE(Holds(json, "\"korvelVersion\": \"" KORVEL_TEST_VERSION "\", \"computer\": \"PC-042\"")) << json;
  EXPECT_TRUE(Holds(json, "\"windows\": {\"version\": \"6.1.7601.17514\", \"architecture\": \"x64\", \"language\": 1031}"))
      << json;
  EXPECT_TRUE(Holds(json, "\"exitCode\": 3010, \"restart\": false")) << json;
  EXPECT_TRUE(Holds(json, "\"started\": \"" + ToUtf8(IsoUtcTime(machine.FileTime - 10000000)) + "\"")) << json;
  EXPECT_TRUE(Holds(json, "\"ended\": \"" + ToUtf8(IsoUtcTime(machine.FileTime)) + "\"")) << json;
  // A package left out with an empty identity writes command 0, empty texts and a null group.
  EXPECT_TRUE(Holds(json, "\"command\": 0, \"id\": \"\", \"group\": null, \"name\": \"\", \"path\": \"\", \"reason\": \"package check: os\""))
      << json;
  EXPECT_TRUE(Holds(json, "\"command\": 2, \"id\": \"b\", \"group\": \"Tools\", \"name\": \"B\"")) << json;
}

TEST_F(ResultReporterTest, ARestartThatDidNotStartIsWrittenAgainWithTheCodeWithoutIt) {
  ResultReporter reporter(u"C:\\ZebLog.json");
  reporter.RunEnded(OneStep(3010, true));
  // With a restart planned, the 3010 of the step is reported as 1641; RestartNotStarted restores
  // 3010 and rewrites the file with restart false.
  EXPECT_EQ(reporter.ExitCode(), 1641u);
  EXPECT_TRUE(Holds(Written(), "\"exitCode\": 1641, \"restart\": true"));
  reporter.RestartNotStarted();
  EXPECT_EQ(reporter.ExitCode(), 3010u);
  EXPECT_TRUE(Holds(Written(), "\"exitCode\": 3010, \"restart\": false"));
}

TEST_F(ResultReporterTest, AFileThatCannotBeWrittenBecomesANoteForTheLog) {
  machine.DriveTypes[u'e'] = 5;
  ResultReporter reporter(u"E:\\ZebLog.json");
  const std::string note = ToUtf8(reporter.RunEnded(OneStep(0, false)));
  // rfind at position 0 checks that the note begins with this text.
  EXPECT_EQ(note.rfind("Ergebnisdatei nicht geschrieben: Datei E:\\ZebLog.json", 0), 0u) << note;
  EXPECT_EQ(reporter.ExitCode(), 0u);
}

TEST_F(ResultReporterTest, WithoutAFileNameNothingIsWrittenButTheExitCodeIsKept) {
  ResultReporter reporter(u"");
  EXPECT_EQ(ToUtf8(reporter.RunEnded(OneStep(1603, false))), "");
  EXPECT_EQ(reporter.ExitCode(), 1603u);
  EXPECT_FALSE(machine.FileBytes(u"C:\\ZebLog.json"));
}

TEST_F(ResultReporterTest, ClosingBeforeTheRunListsEveryRowAsNotRun) {
  ListModel detail;
  const int group = detail.AddGroup(u"Tools");
  detail.SetChecked(detail.AddRow(u"50;Tools;a", group, {u"A", u"a", u"C:\\K\\a\\setup.exe"}), true);
  // An empty group field with group -1 is written as a null group, and an unchecked row gets "not
  // checked" rather than the closing reason.
  detail.SetChecked(detail.AddRow(u"50;;b", -1, {u"B", u"b", u"C:\\K\\b\\setup.exe"}), false);
  ResultReporter reporter(u"C:\\ZebLog.json");
  reporter.EndedWithoutRun(RunEnding::ClosedBeforeRun, ListedRows(detail));
  EXPECT_FALSE(reporter.RunTookPlace());
  EXPECT_EQ(reporter.ExitCode(), 1602u);
  const std::string json = Written();
  EXPECT_TRUE(Holds(json, "\"outcome\": \"closed-before-run\", \"exitCode\": 1602")) << json;
  EXPECT_TRUE(Holds(json, "{\"id\": \"a\", \"group\": \"Tools\", \"name\": \"A\", \"reason\": \"the window was "
                          "closed before the run\"}")) << json;
  EXPECT_TRUE(Holds(json, "{\"id\": \"b\", \"group\": null, \"name\": \"B\", \"reason\": \"not checked\"}")) << json;
}

}  // namespace
