/*
 * Drives RunInstallation against one fake that plays window, log pane and system at once. The fake
 * records each call as a text event, so tests can compare whole sequences. The fake machine behind
 * it is installed for each FakeRun's lifetime and supplies the clock, files, environment and
 * registry; its sleeps are logged among the same events. Tests cover the log layout (group
 * headers, empty lines, padding) and the order of disabling, saving, restarting and ending. They
 * also cover the record handed to a RunRecorder, installer integrity checks, the busy-retry and
 * time-limit policy, and the registry marks of a pending restart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "installer/window/run/install_run.h"
#include "installer/window/run/pending_restart.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "tests/support/known_digests.h"

namespace {

// The fake machine of a run, its sleeps recorded among the run's events.
class RunMachine : public FakePlatform {
public:
  // events_ is a reference, so the vector must outlive the machine; FakeRun declares Events before
  // Machine, which keeps that order during construction and destruction.
  explicit RunMachine(std::vector<std::string>& events) : events_(events) {}
  // The event is pushed before forwarding so it sits in order with the run's other events. The
  // call still reaches FakePlatform, whose clock the two-second test reads through Tick.
  void Sleep(std::uint32_t milliseconds) override {
    events_.push_back("sleep " + std::to_string(milliseconds));
    FakePlatform::Sleep(milliseconds);
  }

private:
  std::vector<std::string>& events_;
};

// The window, the log pane and the application of one run, recording what the run does to
// them, on a fake machine installed for the run's lifetime.
class FakeRun : public RunWindow, public LogPane, public RunSystem {
public:
  // Read through RowCount and Row. Row uses at(), so an index past the end throws
  // std::out_of_range instead of reading outside the vector.
  std::vector<RunRow> Rows;
  std::vector<std::u16string> Groups;
  // Keys are the built command, not the row's path: a package is keyed as "msiexec.exe /i
  // C:\P\zip.msi". A command missing here exits with 0.
  std::map<std::u16string, std::uint32_t> ExitCodes;  // by command
  // By command: the exit codes of its first starts, one per start, before ExitCodes counts.
  std::map<std::u16string, std::vector<std::uint32_t>> ExitCodeQueues;
  // Checked before both exit-code maps. A listed command returns kTimedOutExitCode with the
  // timed-out flag set, whatever the maps hold.
  std::set<std::u16string> TimesOut;  // commands that pass their time limit
  std::vector<std::uint32_t> Timeouts;  // the limit each start was given
  // Returned by RebootWhenFinish. When true, the run starts "shutdown.exe -r -f -t 0" with show
  // value 0 after saving the log.
  bool Reboot = false;
  // Makes SaveLog throw after recording its event, so tests can check that neither the restart nor
  // the end follows a failed save.
  bool SaveRaises = false;
  // Set while the command of this name runs, as when the window is closed during it.
  std::u16string TerminateDuring;
  // Called with each command while it runs.
  std::function<void(const std::u16string& command)> WhileRunning;

  // Machine and each KeptRecord push into this same vector, so sleeps and the recorder's call
  // appear in order with the window and system calls.
  std::vector<std::string> Events;
  std::u16string Log;           // plain text of the pane
  std::u16string Headers;       // the parts added as headers
  std::vector<std::u16string> Started;  // "command|parameters|show"
  std::vector<std::string> Progress;     // "done/total", " failed" once a row failed
  // Only Tick moves, not FileTime. So in the record test every step's StartedAt equals the run's
  // start, while DurationMs equals this value.
  std::uint32_t MillisecondsPerCommand = 0;  // how far each command moves the machine's clock
  RunMachine Machine{Events};
  // Declared after Machine, so it is destroyed first and the machine stays valid for as long as it
  // is installed.
  ScopedPlatform Installed{Machine};

  // RunWindow
  int RowCount() override { return static_cast<int>(Rows.size()); }
  RunRow Row(int index) override { return Rows.at(static_cast<std::size_t>(index)); }
  // Throws for an index with no header, such as group 7, and builds a message that ends in the
  // index. The failing-row tests expect that exact text in the error box and in ResultText.
  std::u16string GroupHeader(int group) override {
    if (group < 0 || group >= static_cast<int>(Groups.size())) {
      throw KorvelError(u"EListError", u"Listenindex überschreitet das Maximum (" + FromUtf8(std::to_string(group)) + u")");
    }
    return Groups[static_cast<std::size_t>(group)];
  }
  void DisableControls() override { Events.push_back("disable"); }
  void StopCountdown() override { Events.push_back("stop countdown"); }
  void BringToFront() override { Events.push_back("front"); }
  void ShowCommandLine(const std::u16string& text) override { Events.push_back("show " + ToUtf8(text)); }
  void ShowError(const std::u16string& caption, const std::u16string& text) override {
    Events.push_back("error box " + ToUtf8(caption) + ": " + ToUtf8(text));
  }
  // Fifty pixels per character: "x: \t" is 4 characters or 200 pixels, and "x:   \t" is 6 or 300.
  // The padding test expects the run to add two blanks to a one-letter name.
  int MeasureText(const std::u16string& text) override { return static_cast<int>(text.size()) * 50; }
  bool RebootWhenFinish() override { return Reboot; }
  void ShowWaiting(const std::u16string& text) override { Events.push_back("waiting " + ToUtf8(text)); }
  // Once a row has failed the flag stays set. The record test expects "3/3 failed" even though its
  // last row succeeded.
  void ShowProgress(int done, int total, bool failed) override {
    Progress.push_back(std::to_string(done) + "/" + std::to_string(total) + (failed ? " failed" : ""));
  }

  // LogPane
  void Clear() override {
    Log.clear();
    Events.push_back("clear");
  }
  void AddLogText(const std::u16string& text) override { Log += text; }
  // Headers also go into Log, so the pane's plain text keeps them. Headers alone lets tests count
  // how often each group header was written.
  void AddLogHeader(const std::u16string& text) override {
    Log += text;
    Headers += text;
  }
  std::u16string PlainText() override { return Log; }

  // RunSystem
  CommandEnd RunAndWait(const std::u16string& command, const std::u16string& parameters, std::uint16_t showWindow,
                        std::uint32_t timeoutSeconds) override {
    // Recorded for every start, including each repeated start of a busy installer and the start of
    // shutdown.exe.
    Timeouts.push_back(timeoutSeconds);
    // The third part is the show value: 1 for each row, 0 for the restart.
    Started.push_back(command + u"|" + parameters + u"|" + FromUtf8(std::to_string(showWindow)));
    Events.push_back("run " + ToUtf8(command));
    Machine.Tick += MillisecondsPerCommand;
    // Called before the exit code is chosen, so the callback sees which files are held open while
    // the command runs.
    if (WhileRunning) WhileRunning(command);
    // A substring match lets a test name just "first.exe" whatever directory or msiexec prefix the
    // built command carries.
    if (!TerminateDuring.empty() && command.find(TerminateDuring) != std::u16string::npos) {
      // After this mark the run leaves the remaining rows unstarted, but it still saves the log,
      // starts a planned restart and terminates.
      Machine.MarkApplicationTerminating();
    }
    if (TimesOut.count(command)) return {kTimedOutExitCode, true};
    const auto queued = ExitCodeQueues.find(command);
    if (queued != ExitCodeQueues.end() && !queued->second.empty()) {
      const std::uint32_t code = queued->second.front();
      queued->second.erase(queued->second.begin());
      return {code, false};
    }
    // A command in neither map ends with exit code 0, so plain rows succeed by default.
    const auto found = ExitCodes.find(command);
    return {found == ExitCodes.end() ? 0 : found->second, false};
  }
  // Moves both clocks: Tick in milliseconds and FileTime by 10000 units per millisecond. A
  // 7-second wait therefore adds 7000 to Tick and 70,000,000 to FileTime, the gap the busy-retry
  // test checks between starts.
  void Wait(std::uint32_t milliseconds) override {
    Events.push_back("wait " + std::to_string(milliseconds));
    Machine.Tick += milliseconds;
    Machine.FileTime += std::uint64_t{milliseconds} * 10000;
  }
  // Stores the text before it may throw, so a failing save still leaves its event last and its
  // text inspectable.
  bool SaveLog(const std::u16string& fileName, const std::u16string& text) override {
    Events.push_back("save " + ToUtf8(fileName));
    SavedText = text;
    if (SaveRaises) throw KorvelError(u"EFCreateError", u"Datei C:\\ZebLog.txt kann nicht erstellt werden.");
    return true;
  }
  void ProcessMessages() override { Events.push_back("process messages"); }
  void Terminate() override { Events.push_back("terminate"); }

  std::u16string SavedText;
};

// With every letter 100 pixels wide, names of 2 letters or more need no blanks.
const std::u16string kTab = u"\t";

// A checked row with "0" in the sixth field, the field the debug test sets to "1" to have the
// command line shown. The id defaults to empty.
RunRow Checked(int group, std::u16string name, std::u16string path, std::u16string param = u"",
               std::u16string id = u"") {
  return RunRow{true, group, std::move(name), std::move(path), std::move(param), u"0", std::move(id)};
}

// Keeps the record the run hands over; its note, if any, is what the run should add to the log.
class KeptRecord : public RunRecorder {
public:
  explicit KeptRecord(std::vector<std::string>& events) : events_(events) {}
  // Returned from RunEnded. The note test expects it at the end of the saved log, after an empty
  // line only when the last row had a group.
  std::u16string Note;
  RunRecord Record;
  int RestartsNotStarted = 0;
  // Pushes "recorded" into the shared events so tests can check that the recorder hears of the run
  // before the save event.
  std::u16string RunEnded(const RunRecord& record) override {
    events_.push_back("recorded");
    Record = record;
    return Note;
  }
  void RestartNotStarted() override { ++RestartsNotStarted; }

private:
  std::vector<std::string>& events_;
};

// The unchecked row leaves no log line and is not started. Exit code 3010 still reads as done,
// with the reboot note added. The .msi row starts through msiexec, with its parameters passed
// separately from the command.
TEST(InstallRun, WritesOneHeaderPerGroupWithAnEmptyLineBetweenGroups) {
  FakeRun run;
  run.Groups = {u"Runtimes", u"Tools"};
  run.Rows = {Checked(0, u"VC 2010", u"C:\\P\\vc2010.exe", u"/q"),
              Checked(0, u"VC 2013", u"C:\\P\\vc2013.exe"),
              RunRow{false, 0, u"Skipped", u"C:\\P\\skipped.exe", u"", u"0"},
              Checked(0, u"VC 2015", u"C:\\P\\vc2015.exe"),
              Checked(1, u"Zip", u"C:\\P\\zip.msi", u"/qn")};
  run.ExitCodes[u"C:\\P\\vc2013.exe"] = 3010;
  run.ExitCodes[u"msiexec.exe /i C:\\P\\zip.msi"] = 1603;
  RunInstallation(run, run, run, RunTexts{});

  EXPECT_EQ(ToUtf8(run.Log), ToUtf8(u"Runtimes\r\n"
                                    u"VC 2010: \tFertig\r\n"
                                    u"VC 2013: \tFertig (Reboot required)\r\n"
                                    u"VC 2015: \tFertig\r\n"
                                    u"\r\n"
                                    u"Tools\r\n"
                                    u"Zip: \tFehlgeschlagen. Fehlercode: 1603 (0x00000643)\r\n"));
  EXPECT_EQ(ToUtf8(run.Headers), "Runtimes\r\nTools\r\n");
  const std::vector<std::u16string> started = {u"C:\\P\\vc2010.exe|/q|1", u"C:\\P\\vc2013.exe||1",
                                               u"C:\\P\\vc2015.exe||1", u"msiexec.exe /i C:\\P\\zip.msi|/qn|1"};
  EXPECT_EQ(run.Started, started);
}

TEST(InstallRun, AGroupThatReturnsAfterAnotherGetsItsHeaderAgain) {
  FakeRun run;
  run.Groups = {u"A", u"B"};
  run.Rows = {Checked(0, u"a1", u"a1.exe"), Checked(1, u"b1", u"b1.exe"), Checked(0, u"a2", u"a2.exe")};
  RunInstallation(run, run, run, RunTexts{});
  EXPECT_EQ(ToUtf8(run.Headers), "A\r\nB\r\nA\r\n");
}

// With no Debug row, no "show" event appears. "front" comes before the rows and again after them.
// The log goes to C:\ZebLog.txt because the fake's system drive is C:. The two-second sleep
// separates processing messages from terminating.
TEST(InstallRun, DisablesStopsClearsThenRunsSavesAndEnds) {
  FakeRun run;
  run.Groups = {u"G"};
  run.Rows = {Checked(0, u"One", u"C:\\one.exe")};
  run.Log = u"description of the clicked row";
  RunInstallation(run, run, run, RunTexts{});
  const std::vector<std::string> expected = {"disable", "stop countdown", "clear", "front", "run C:\\one.exe",
                                             "front", "save C:\\ZebLog.txt",
                                             "process messages", "sleep 2000", "terminate"};
  EXPECT_EQ(run.Events, expected);
  // The clicked row's description is gone because Clear runs before any row writes.
  EXPECT_EQ(ToUtf8(run.SavedText), "G\r\nOne: \tFertig\r\n");
}

TEST(InstallRun, RestartsHiddenAfterSavingWhenAskedTo) {
  FakeRun run;
  run.Reboot = true;
  // No rows at all, so the only start is the restart.
  RunInstallation(run, run, run, RunTexts{});
  ASSERT_EQ(run.Started.size(), 1u);
  EXPECT_EQ(run.Started[0], u"shutdown.exe|-r -f -t 0|0");
  // The last five events: the restart starts only after the save, and ending still follows it.
  const std::vector<std::string> tail(run.Events.end() - 5, run.Events.end());
  const std::vector<std::string> expected = {"save C:\\ZebLog.txt",
                                             "run shutdown.exe", "process messages", "sleep 2000", "terminate"};
  EXPECT_EQ(tail, expected);
}

TEST(InstallRun, ShowsTheCommandLineOnlyForDebugRows) {
  FakeRun run;
  run.Groups = {u"G"};
  RunRow shown = Checked(0, u"Shown", u"C:\\My Tools\\setup.exe", u"/s");
  shown.Debug = u"1";
  RunRow notShown = Checked(0, u"Hidden", u"C:\\setup2.exe", u"/s");
  // Only "1" counts as debug; "true" does not show the command line.
  notShown.Debug = u"true";
  run.Rows = {shown, notShown};
  RunInstallation(run, run, run, RunTexts{});
  std::vector<std::string> shownTexts;
  for (const std::string& event : run.Events) {
    if (event.rfind("show ", 0) == 0) shownTexts.push_back(event);
  }
  // The shown text is the built command, quoted because of the blank, followed by the parameters.
  EXPECT_EQ(shownTexts, std::vector<std::string>{"show \"C:\\My Tools\\setup.exe\" /s"});
}

TEST(InstallRun, AFailingRowIsReportedAndTheRunGoesOn) {
  FakeRun run;
  run.Groups = {u"G"};
  // Group 7 has no header, so GroupHeader throws for the middle row. That row gets one error box,
  // no log line and no start, and the rows on both sides still run.
  run.Rows = {Checked(0, u"First", u"first.exe"), Checked(7, u"Broken", u"broken.exe"),
              Checked(0, u"Last", u"last.exe")};
  RunInstallation(run, run, run, RunTexts{});
  int boxes = 0;
  for (const std::string& event : run.Events) {
    if (event.rfind("error box ", 0) == 0) {
      ++boxes;
      EXPECT_EQ(event, "error box Fehler: EListError error raised, with message : "
                       "Listenindex überschreitet das Maximum (7)");
    }
  }
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(ToUtf8(run.Log), "G\r\nFirst: \tFertig\r\nLast: \tFertig\r\n");
  EXPECT_EQ(run.Started.size(), 2u);
}

TEST(InstallRun, ARowWithoutAGroupIsInstalledWithoutAHeader) {
  FakeRun run;
  run.Groups = {u"G"};
  run.Rows = {Checked(-1, u"Loose", u"loose.exe"), Checked(0, u"Grouped", u"grouped.exe")};
  RunInstallation(run, run, run, RunTexts{});
  // A row with group -1 asks for no header and is logged without one; the next grouped row still
  // gets its header.
  EXPECT_EQ(ToUtf8(run.Log), "Loose: \tFertig\r\nG\r\nGrouped: \tFertig\r\n");
  EXPECT_EQ(run.Started.size(), 2u);
}

TEST(InstallRun, RowsWithoutAGroupAfterAGroupStartAfterItsEmptyLineAndTheGroupsHeaderReturnsAfterThem) {
  FakeRun run;
  run.Groups = {u"G", u"H"};
  run.Rows = {Checked(-1, u"First", u"first.exe"), Checked(0, u"Eins", u"g1.exe"), Checked(-1, u"Loose", u"loose.exe"),
              Checked(-1, u"Free", u"free.exe"), Checked(0, u"Zwei", u"g2.exe"), Checked(1, u"Drei", u"h1.exe"),
              Checked(-1, u"Last", u"last.exe")};
  RunInstallation(run, run, run, RunTexts{});
  // An empty line closes a group when a row of another group or of none follows it. G's header is
  // written again when G returns after the loose rows.
  EXPECT_EQ(ToUtf8(run.Log), "First: \tFertig\r\n"
                             "G\r\nEins: \tFertig\r\n"
                             "\r\n"
                             "Loose: \tFertig\r\nFree: \tFertig\r\n"
                             "G\r\nZwei: \tFertig\r\n"
                             "\r\n"
                             "H\r\nDrei: \tFertig\r\n"
                             "\r\n"
                             "Last: \tFertig\r\n");
  EXPECT_EQ(ToUtf8(run.Headers), "G\r\nG\r\nH\r\n");
}

TEST(InstallRun, ACommandThatCouldNotStartIsLoggedAsAFailure) {
  FakeRun run;
  run.Groups = {u"G"};
  run.Rows = {Checked(0, u"Gone", u"C:\\missing.exe")};
  // A command that could not start returns an exit code like any other. The log shows it in
  // decimal and as eight hex digits: 0x80070002 is 2147942402.
  run.ExitCodes[u"C:\\missing.exe"] = 0x80070002u;
  RunInstallation(run, run, run, RunTexts{});
  EXPECT_EQ(ToUtf8(run.Log), "G\r\nGone: \tFehlgeschlagen. Fehlercode: 2147942402 (0x80070002)\r\n");
}

TEST(InstallRun, TerminatingSkipsTheRemainingRowsButStillSavesAndEnds) {
  FakeRun run;
  run.Groups = {u"G"};
  run.Rows = {Checked(0, u"First", u"first.exe"), Checked(0, u"Second", u"second.exe"),
              Checked(0, u"Third", u"third.exe")};
  // Closing during first.exe leaves Second and Third unstarted and unlogged. The restart is still
  // started, and terminate is still the last event.
  run.TerminateDuring = u"first.exe";
  run.Reboot = true;
  RunInstallation(run, run, run, RunTexts{});
  EXPECT_EQ(ToUtf8(run.Log), "G\r\nFirst: \tFertig\r\n");
  const std::vector<std::u16string> started = {u"first.exe||1", u"shutdown.exe|-r -f -t 0|0"};
  EXPECT_EQ(run.Started, started);
  EXPECT_EQ(run.Events.back(), "terminate");
}

TEST(InstallRun, AFailureWhileSavingLeavesTheRunBeforeRestartAndEnd) {
  FakeRun run;
  run.Reboot = true;
  run.SaveRaises = true;
  // The save's exception leaves RunInstallation, so the restart is never started and the save
  // event stays last.
  EXPECT_THROW(RunInstallation(run, run, run, RunTexts{}), KorvelError);
  EXPECT_TRUE(run.Started.empty());
  EXPECT_EQ(run.Events.back(), "save C:\\ZebLog.txt");
}

TEST(InstallRun, TheLogGoesToTheSystemDriveOfTheEnvironmentExpandedAndTrimmed) {
  const struct {
    std::u16string systemDrive;
    std::string saved;
  } rows[] = {{u"C:", "save C:\\ZebLog.txt"}, {u"D:", "save D:\\ZebLog.txt"}, {u"  E:", "save E:\\ZebLog.txt"}};
  for (const auto& row : rows) {
    FakeRun run;
    run.Machine.SetEnvironment(u"SystemDrive", row.systemDrive);
    RunInstallation(run, run, run, RunTexts{});
    // With no rows there is no "front" event, so the save is the fourth event: after disable, stop
    // countdown and clear.
    EXPECT_EQ(run.Events.at(3), row.saved) << ToUtf8(row.systemDrive);
  }
}

TEST(InstallRun, TheLastPauseBeforeTheEndIsTwoSecondsOnTheMachinesClock) {
  FakeRun run;
  const std::uint32_t before = run.Machine.Tick;
  RunInstallation(run, run, run, RunTexts{});
  // No rows and no waits, so the only movement of Tick is the final sleep.
  EXPECT_EQ(run.Machine.Tick - before, 2000u);
}

TEST(InstallRun, ShortNamesArePaddedBeforeTheirStatus) {
  FakeRun run;
  run.Groups = {u"G"};
  run.Rows = {Checked(0, u"x", u"x.exe")};  // "x: t" measures 200 pixels, "x:   t" 300
  RunInstallation(run, run, run, RunTexts{});
  EXPECT_EQ(ToUtf8(run.Log), "G\r\nx:   \tFertig\r\n");
}

TEST(InstallRunRecord, HoldsEveryRowThatRanAndWhyTheOthersDidNot) {
  FakeRun run;
  run.Groups = {u"Runtimes", u"Tools"};
  run.Rows = {Checked(0, u"VC 2010", u"C:\\P\\vc2010.exe", u"/q", u"vc"),
              RunRow{false, 0, u"Skipped", u"C:\\P\\skipped.exe", u"", u"0", u"skip"},
              Checked(1, u"Zip", u"C:\\P Q\\zip.msi", u"/qn", u"zip"),
              Checked(-1, u"Hotfix", u"C:\\P\\fix.exe", u"", u"fix")};
  // The path holds a blank, so the key for the exit code is the quoted msiexec command.
  run.ExitCodes[u"msiexec.exe /i \"C:\\P Q\\zip.msi\""] = 1603;
  run.ExitCodes[u"C:\\P\\fix.exe"] = 3010;
  run.MillisecondsPerCommand = 1500;
  KeptRecord kept(run.Events);
  const std::uint64_t start = run.Machine.FileTime;  // the fake's clock moves only when Korvel sleeps
  RunInstallation(run, run, run, RunTexts{}, RunPolicy{}, &kept);

  const struct {
    const char16_t* id;
    const char16_t* group;
    const char16_t* name;
    const char16_t* commandLine;
    std::uint32_t exitCode;
    const char16_t* result;
  } expected[] = {
      {u"vc", u"Runtimes", u"VC 2010", u"C:\\P\\vc2010.exe /q", 0, u"Fertig"},
      {u"zip", u"Tools", u"Zip", u"msiexec.exe /i \"C:\\P Q\\zip.msi\" /qn", 1603,
       u"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"},
      {u"fix", u"", u"Hotfix", u"C:\\P\\fix.exe ", 3010, u"Fertig (Reboot required)"},
  };
  const std::vector<RunStep>& steps = kept.Record.Steps;
  ASSERT_EQ(steps.size(), std::size(expected));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(ToUtf8(steps[i].Id), ToUtf8(expected[i].id)) << i;
    EXPECT_EQ(ToUtf8(steps[i].Group), ToUtf8(expected[i].group)) << i;
    EXPECT_EQ(ToUtf8(steps[i].Name), ToUtf8(expected[i].name)) << i;
    EXPECT_EQ(ToUtf8(steps[i].CommandLine), ToUtf8(expected[i].commandLine)) << i;
    EXPECT_EQ(steps[i].ExitCode, expected[i].exitCode) << i;
    EXPECT_EQ(ToUtf8(steps[i].ResultText), ToUtf8(expected[i].result)) << i;
    EXPECT_EQ(steps[i].StartedAt, start) << i;
    EXPECT_EQ(steps[i].DurationMs, 1500u) << i;
  }
  // The unchecked row is recorded as skipped, with its group's name even though it never ran.
  ASSERT_EQ(kept.Record.Skipped.size(), 1u);
  EXPECT_EQ(ToUtf8(kept.Record.Skipped[0].Id), "skip");
  EXPECT_EQ(ToUtf8(kept.Record.Skipped[0].Group), "Runtimes");
  EXPECT_EQ(ToUtf8(kept.Record.Skipped[0].Reason), ToUtf8(kNotChecked));
  EXPECT_FALSE(kept.Record.RestartPlanned);
  // The total counts only the three checked rows. The first report comes before any row, and the
  // failure flag stays after Zip.
  EXPECT_EQ(run.Progress, (std::vector<std::string>{"0/3", "1/3", "2/3 failed", "3/3 failed"}));
}

// A row that throws before starting has no exit code. Its ResultText is the error message, it
// counts as failed, and it is still counted as done in the progress.
TEST(InstallRunRecord, ARowThatRaisesHasNoExitCodeAndCountsAsFailed) {
  FakeRun run;
  run.Groups = {u"G"};
  run.Rows = {Checked(7, u"Broken", u"C:\\P\\broken.exe", u"", u"broken"), Checked(0, u"Fine", u"C:\\P\\fine.exe")};
  KeptRecord kept(run.Events);
  RunInstallation(run, run, run, RunTexts{}, RunPolicy{}, &kept);
  ASSERT_EQ(kept.Record.Steps.size(), 2u);
  const RunStep& broken = kept.Record.Steps[0];
  EXPECT_EQ(ToUtf8(broken.Id), "broken");
  EXPECT_FALSE(broken.ExitCode.has_value());
  EXPECT_FALSE(Succeeded(broken));
  EXPECT_EQ(ToUtf8(broken.ResultText), "EListError error raised, with message : Listenindex überschreitet das Maximum (7)");
  EXPECT_TRUE(Succeeded(kept.Record.Steps[1]));
  EXPECT_EQ(run.Progress.back(), "2/2 failed");
}

// Checked rows that never got their turn are recorded with kClosedBeforeItsTurn. The unchecked row
// keeps kNotChecked, and both follow the rows' order.
TEST(InstallRunRecord, RowsLeftWhenTheWindowClosesAreRecordedAsSuch) {
  FakeRun run;
  run.Groups = {u"G"};
  run.Rows = {Checked(0, u"First", u"C:\\P\\first.exe", u"", u"first"),
              Checked(0, u"Second", u"C:\\P\\second.exe", u"", u"second"),
              RunRow{false, 0, u"Off", u"C:\\P\\off.exe", u"", u"0", u"off"}};
  run.TerminateDuring = u"first.exe";
  KeptRecord kept(run.Events);
  RunInstallation(run, run, run, RunTexts{}, RunPolicy{}, &kept);
  ASSERT_EQ(kept.Record.Steps.size(), 1u);
  ASSERT_EQ(kept.Record.Skipped.size(), 2u);
  EXPECT_EQ(ToUtf8(kept.Record.Skipped[0].Reason), ToUtf8(kClosedBeforeItsTurn));
  EXPECT_EQ(ToUtf8(kept.Record.Skipped[1].Reason), ToUtf8(kNotChecked));
}

TEST(InstallRunRecord, TheRecorderHearsBeforeTheLogIsSavedAndItsNoteEndsTheLog) {
  const struct {
    int group;
    const char* log;
  } rows[] = {{0, "G\r\nPaket: \tFertig\r\n\r\nnot kept\r\n"}, {-1, "Paket: \tFertig\r\nnot kept\r\n"}};
  for (const auto& row : rows) {
    FakeRun run;
    run.Groups = {u"G"};
    run.Rows = {Checked(row.group, u"Paket", u"C:\\P\\a.exe")};
    KeptRecord kept(run.Events);
    kept.Note = u"not kept";
    RunInstallation(run, run, run, RunTexts{}, RunPolicy{}, &kept);
    EXPECT_EQ(ToUtf8(run.SavedText), row.log);
    const auto recorded = std::find(run.Events.begin(), run.Events.end(), "recorded");
    const auto saved = std::find_if(run.Events.begin(), run.Events.end(),
                                    [](const std::string& e) { return e.rfind("save ", 0) == 0; });
    // Both iterators point into the same vector, so a lower position means "recorded" came first.
    EXPECT_LT(recorded, saved);
  }
}

TEST(InstallRunRecord, ARestartThatDoesNotHappenIsToldToTheRecorder) {
  const struct {
    const char* what;
    bool reboot;
    std::uint32_t restart;  // what starting shutdown.exe gives
    bool saveRaises;
    int told;
  } rows[] = {
      {"the restart starts", true, 0, false, 0},
      {"shutdown.exe cannot start", true, 0x80070002u, false, 1},
      {"saving the log raises before the restart", true, 0, true, 1},
      {"no restart was planned", false, 0, true, 0},
  };
  for (const auto& row : rows) {
    FakeRun run;
    run.Reboot = row.reboot;
    run.SaveRaises = row.saveRaises;
    // Sets what starting shutdown.exe returns; in the second row it is the same code the
    // missing-command test logs as a failure.
    run.ExitCodes[u"shutdown.exe"] = row.restart;
    KeptRecord kept(run.Events);
    if (row.saveRaises) {
      EXPECT_THROW(RunInstallation(run, run, run, RunTexts{}, RunPolicy{}, &kept), KorvelError) << row.what;
    } else {
      RunInstallation(run, run, run, RunTexts{}, RunPolicy{}, &kept);
    }
    // RestartPlanned follows the Reboot setting whether or not the restart then started.
    EXPECT_EQ(kept.Record.RestartPlanned, row.reboot) << row.what;
    EXPECT_EQ(kept.RestartsNotStarted, row.told) << row.what;
  }
}

}  // namespace

namespace {

// Joining u"" with the macro's literal makes the whole literal char16_t. The tests match it
// against files whose content is "abc".
const std::u16string kAbcDigest = u"" ABC_SHA256;

// A row without a group that demands the given integrity before it may start.
RunRow Demanding(std::u16string name, std::u16string path, InstallerIntegrity integrity) {
  RunRow row = Checked(-1, std::move(name), std::move(path));
  row.Integrity = std::move(integrity);
  return row;
}

}  // namespace

TEST(InstallRunIntegrity, AnInstallerThatHoldsRunsWhileHeldOpenAndIsLetGoAfterwards) {
  FakeRun run;
  run.Machine.AddFile(u"C:\\P\\a.exe", "abc");
  run.Machine.AddFile(u"C:\\P\\b.msi", "abc");
  run.Machine.AddFile(u"C:\\P\\c.exe", "abc");
  run.Rows = {Demanding(u"Program", u"C:\\P\\a.exe", {kAbcDigest, {}, {}}),
              Demanding(u"Package", u"C:\\P\\b.msi", {kAbcDigest, {}, {}}), Checked(-1, u"Plain", u"C:\\P\\c.exe")};
  std::vector<std::string> seen;
  // Runs inside each start: it notes which of the three files is held open, then tries to open the
  // command's last word for writing. For a command without a blank, rfind returns npos, and npos +
  // 1 wraps to 0, so the whole command is taken as the path.
  run.WhileRunning = [&](const std::u16string& command) {
    std::string line = ToUtf8(command) + ":";
    for (const char16_t* path : {u"C:\\P\\a.exe", u"C:\\P\\b.msi", u"C:\\P\\c.exe"}) {
      line += run.Machine.HeldOpen(path) ? " held" : " free";
    }
    bool replaced = true;
    try {
      run.Machine.CreateForWriting(command.substr(command.rfind(u' ') + 1));
    } catch (const EFCreateError&) {
      replaced = false;
    }
    seen.push_back(line + (replaced ? " writable" : " refused"));
  };
  KeptRecord kept(run.Events);
  RunInstallation(run, run, run, RunTexts{}, RunPolicy{}, &kept);
  // Each checked installer is held open only during its own start, which also refuses writing to
  // it. The row without a demand holds nothing, so its file stays writable.
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\P\\a.exe: held free free refused",
                                            "msiexec.exe /i C:\\P\\b.msi: free held free refused",
                                            "C:\\P\\c.exe: free free free writable"}));
  ASSERT_EQ(kept.Record.Steps.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const RunStep& step = kept.Record.Steps[static_cast<std::size_t>(i)];
    ASSERT_TRUE(step.Integrity);
    EXPECT_TRUE(step.Integrity->Refusal.empty());
    // A passing check still records the digest that was found.
    EXPECT_EQ(step.Integrity->FoundSha256, kAbcDigest);
    EXPECT_TRUE(Succeeded(step));
  }
  EXPECT_FALSE(kept.Record.Steps[2].Integrity) << "a row that names nothing is recorded as before";
  EXPECT_EQ(ToUtf8(run.Log), "Program: \tFertig\r\nPackage: \tFertig\r\nPlain: \tFertig\r\n");
}

TEST(InstallRunIntegrity, ARefusedInstallerIsNotStartedFailsItsRowAndTheRunGoesOn) {
  FakeRun run;
  run.Machine.AddFile(u"C:\\P\\bad.exe", "abd");
  run.Machine.AddFile(u"C:\\P\\good.exe", "abc");
  // The second demand names a signer and no digest; the file is not signed in the fake, so that
  // row is refused as well.
  run.Rows = {Demanding(u"Bad", u"C:\\P\\bad.exe", {kAbcDigest, {}, {}}),
              Demanding(u"Unsigned", u"C:\\P\\good.exe", {{}, u"Contoso", {}}),
              Checked(-1, u"Next", u"C:\\P\\next.exe")};
  RunTexts texts;
  texts.HashMismatch = u"hash %expected% %found%";
  texts.SignerMismatch = u"signer %expected% %found%";
  KeptRecord kept(run.Events);
  RunInstallation(run, run, run, texts, RunPolicy{}, &kept);
  // Neither refused installer is started; only the plain row reaches RunAndWait.
  EXPECT_EQ(run.Started, (std::vector<std::u16string>{u"C:\\P\\next.exe||1"}));
  ASSERT_EQ(kept.Record.Steps.size(), 3u);
  const RunStep& bad = kept.Record.Steps[0];
  EXPECT_FALSE(bad.ExitCode);
  EXPECT_FALSE(Succeeded(bad));
  ASSERT_TRUE(bad.Integrity);
  EXPECT_EQ(bad.Integrity->Refusal, kSha256Refused);
  // The %expected% and %found% placeholders are filled with the demanded digest and the digest
  // actually computed.
  EXPECT_EQ(ToUtf8(bad.ResultText), "hash " + ToUtf8(kAbcDigest) + " " + ToUtf8(*bad.Integrity->FoundSha256));
  EXPECT_NE(bad.Integrity->FoundSha256, kAbcDigest);
  const RunStep& unsigned_ = kept.Record.Steps[1];
  EXPECT_FALSE(unsigned_.ExitCode);
  EXPECT_EQ(ToUtf8(unsigned_.ResultText), "signer Contoso - 0x800B0100");
  EXPECT_TRUE(Succeeded(kept.Record.Steps[2]));
  EXPECT_EQ(ToUtf8(run.Log), "Bad: \t" + ToUtf8(bad.ResultText) + "\r\nUnsigned: \t" + ToUtf8(unsigned_.ResultText) +
                                 "\r\nNext: \tFertig\r\n");
  // A refusal is logged as the row's result, not shown in an error box.
  for (const std::string& event : run.Events) EXPECT_EQ(event.rfind("error box", 0), std::string::npos) << event;
  EXPECT_EQ(run.Progress.back(), "3/3 failed");
  // A refused file is let go as well.
  EXPECT_FALSE(run.Machine.HeldOpen(u"C:\\P\\good.exe"));
}

TEST(InstallRunPolicy, ABusyInstallerIsStartedAgainAfterAWaitUntilItsLastTry) {
  const struct {
    const char* what;
    std::vector<std::uint32_t> codes;  // the first starts' exit codes; then 0
    // BusyTries is the total number of starts allowed, counting the first one.
    std::uint32_t tries;
    std::size_t starts;
    std::uint32_t exitCode;
  } rows[] = {
      {"succeeds at the third start", {1618, 1618}, 3, 3, 0},
      {"busy at every start", {1618, 1618, 1618, 1618}, 3, 3, 1618},
      {"one start only", {1618}, 1, 1, 1618},
      {"another failure is not tried again", {1603}, 3, 1, 1603},
      {"succeeds at once", {}, 3, 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FakeRun run;
    run.Rows = {Checked(-1, u"Busy", u"C:\\P\\busy.exe"), Checked(-1, u"Next", u"C:\\P\\next.exe")};
    run.ExitCodeQueues[u"C:\\P\\busy.exe"] = row.codes;
    RunPolicy policy;
    policy.BusyTries = row.tries;
    policy.BusyWaitSeconds = 7;
    RunTexts texts;
    texts.BusyWaiting = u"wait %seconds% s, try %try% of %tries%";
    KeptRecord kept(run.Events);
    RunInstallation(run, run, run, texts, policy, &kept);
    EXPECT_EQ(std::count(run.Started.begin(), run.Started.end(), u"C:\\P\\busy.exe||1"),
              static_cast<std::ptrdiff_t>(row.starts));
    ASSERT_EQ(kept.Record.Steps.size(), 2u);
    const RunStep& busy = kept.Record.Steps[0];
    EXPECT_EQ(busy.ExitCode, row.exitCode);
    // Tries are recorded only when the installer was started more than once.
    EXPECT_EQ(busy.Tries.size(), row.starts > 1 ? row.starts : 0u);
    for (std::size_t i = 0; i < busy.Tries.size(); ++i) {
      EXPECT_EQ(busy.Tries[i].ExitCode, i + 1 < busy.Tries.size() ? 1618u : row.exitCode);
      if (i > 0) {
        // Seven seconds is 70,000,000 FileTime units; only Wait moves FileTime between starts.
        EXPECT_GE(busy.Tries[i].StartedAt - busy.Tries[i - 1].StartedAt, 7 * 10000000ull) << "no wait between";
      }
    }
    std::vector<std::string> waits;
    for (const std::string& event : run.Events) {
      if (event.rfind("wait", 0) == 0) waits.push_back(event);
    }
    std::vector<std::string> expected;
    // Before each start after the first, the run shows the filled waiting text, waits 7000 ms,
    // then shows an empty waiting text.
    for (std::size_t start = 2; start <= row.starts; ++start) {
      expected.push_back("waiting wait 7 s, try " + std::to_string(start) + " of " + std::to_string(row.tries));
      expected.push_back("wait 7000");
      expected.push_back("waiting ");
    }
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(ToUtf8(run.Log), "Busy: \t" + ToUtf8(GetResultText(row.exitCode, texts)) + "\r\nNext: \tFertig\r\n")
        << "the log shows the last start's result";
  }
}

TEST(InstallRunPolicy, ACommandPastItsTimeLimitFailsItsRowAndTheRunGoesOn) {
  FakeRun run;
  run.Rows = {Checked(-1, u"Hangs", u"C:\\P\\hangs.exe"), Checked(-1, u"Own", u"C:\\P\\own.exe"),
              Checked(-1, u"None", u"C:\\P\\none.exe")};
  // A row's own limit wins over the policy default, and 0 wins too; only the first row falls back
  // to 90.
  run.Rows[1].TimeoutSeconds = 5;
  run.Rows[2].TimeoutSeconds = 0;
  run.TimesOut = {u"C:\\P\\hangs.exe"};
  RunPolicy policy;
  policy.DefaultTimeoutSeconds = 90;
  RunTexts texts;
  texts.TimedOut = u"ended after %seconds% s";
  KeptRecord kept(run.Events);
  RunInstallation(run, run, run, texts, policy, &kept);
  EXPECT_EQ(run.Timeouts, (std::vector<std::uint32_t>{90, 5, 0})) << "a row's own limit, 0 too, before the default";
  ASSERT_EQ(kept.Record.Steps.size(), 3u);
  const RunStep& hangs = kept.Record.Steps[0];
  // A timed-out row gets kTimedOutExitCode and TimedOutAfter with the limit that passed, and its
  // log line uses the TimedOut text with %seconds% filled in.
  EXPECT_EQ(hangs.ExitCode, kTimedOutExitCode);
  EXPECT_EQ(hangs.TimedOutAfter, 90u);
  EXPECT_FALSE(Succeeded(hangs));
  EXPECT_FALSE(kept.Record.Steps[1].TimedOutAfter);
  EXPECT_EQ(ToUtf8(run.Log), "Hangs: \tended after 90 s\r\nOwn: \tFertig\r\nNone: \tFertig\r\n");
  EXPECT_EQ(run.Progress.back(), "3/3 failed");
}

TEST(InstallRunPolicy, APendingRestartIsRecordedAndStopsTheRunOnlyWhenThePolicySays) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "report");
    FakeRun run;
    run.Machine.SetRegistryValue(RegistryRoot::LocalMachine, RegistryView::Native,
                                 u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", u"PendingFileRenameOperations",
                                 {7, std::u16string(u"\\??\\C:\\a\0\0", 9)});
    run.Machine.AddRegistryKey(RegistryRoot::LocalMachine, RegistryView::Native,
                               u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired");
    run.Groups = {u"G"};
    run.Rows = {Checked(0, u"First", u"C:\\P\\first.exe", u"", u"first"), RunRow{false, 0, u"Off", u"C:\\P\\off.exe"}};
    run.Reboot = true;
    RunPolicy policy;
    policy.StopWhenRestartPending = stop;
    RunTexts texts;
    texts.RestartPending = u"pending: %marks%";
    KeptRecord kept(run.Events);
    RunInstallation(run, run, run, texts, policy, &kept);
    EXPECT_EQ(kept.Record.PendingRestartMarks,
              (std::vector<std::u16string>{u"PendingFileRenameOperations", u"RebootRequired"}));
    EXPECT_EQ(kept.Record.StoppedForPendingRestart, stop);
    if (!stop) {
      // When only reporting, the marks are recorded and both the row and the restart still start.
      EXPECT_EQ(run.Started.size(), 2u) << "the row and the restart";
      continue;
    }
    EXPECT_TRUE(run.Started.empty()) << "neither a row nor the restart";
    EXPECT_FALSE(kept.Record.RestartPlanned);
    // When stopping, the first checked row is recorded with kRestartPending and the unchecked one
    // keeps kNotChecked. The log holds only the RestartPending text with the mark names joined by
    // ", ", yet the log is still saved and the run still terminates.
    EXPECT_TRUE(kept.Record.Steps.empty());
    ASSERT_EQ(kept.Record.Skipped.size(), 2u);
    EXPECT_EQ(kept.Record.Skipped[0].Reason, kRestartPending);
    EXPECT_EQ(kept.Record.Skipped[1].Reason, kNotChecked);
    EXPECT_EQ(ToUtf8(run.Log), "pending: PendingFileRenameOperations, RebootRequired\r\n");
    EXPECT_NE(std::find(run.Events.begin(), run.Events.end(), "save C:\\ZebLog.txt"), run.Events.end());
    EXPECT_EQ(run.Events.back(), "terminate");
  }
}

// A mark counts only in the native view and only at its exact key or value. A rename list that is
// empty counts as none, a key seen only in the 32-bit view is ignored, and a parent key is not a
// mark. Each mark is named by its value or last key name.
TEST(PendingRestart, ReadsEachMarkInTheNativeViewAndAnEmptyListIsNone) {
  const std::u16string session = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  const std::u16string servicing = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\RebootPending";
  const std::u16string update = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired";
  const struct {
    const char* what;
    std::function<void(FakePlatform&)> set;
    std::vector<std::u16string> marks;
  } rows[] = {
      {"none", [](FakePlatform&) {}, {}},
      {"renames",
       [&](FakePlatform& m) {
         m.SetRegistryValue(RegistryRoot::LocalMachine, RegistryView::Native, session, u"PendingFileRenameOperations",
                            {7, u"x"});
       },
       {u"PendingFileRenameOperations"}},
      {"an empty list of renames",
       [&](FakePlatform& m) {
         m.SetRegistryValue(RegistryRoot::LocalMachine, RegistryView::Native, session, u"PendingFileRenameOperations",
                            {7, u""});
       },
       {}},
      {"servicing", [&](FakePlatform& m) { m.AddRegistryKey(RegistryRoot::LocalMachine, RegistryView::Native, servicing); },
       {u"RebootPending"}},
      {"update", [&](FakePlatform& m) { m.AddRegistryKey(RegistryRoot::LocalMachine, RegistryView::Native, update); },
       {u"RebootRequired"}},
      {"update in the 32-bit view only",
       [&](FakePlatform& m) { m.AddRegistryKey(RegistryRoot::LocalMachine, RegistryView::Bits32, update); },
       {}},
      {"the parent key of a mark",
       [&](FakePlatform& m) {
         m.AddRegistryKey(RegistryRoot::LocalMachine, RegistryView::Native,
                          u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing");
       },
       {}},
  };
  // PendingRestartMarks takes no platform, so each row installs a fresh machine for its own check.
  for (const auto& row : rows) {
    FakePlatform machine;
    ScopedPlatform installed{machine};
    row.set(machine);
    EXPECT_EQ(PendingRestartMarks(), row.marks) << row.what;
  }
}
