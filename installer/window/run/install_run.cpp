/*
 * Runs every checked row of the detail view in order and writes a group header and a padded name
 * with its result to the log pane, then saves the log, restarts the machine when asked, and ends
 * the application. RunCommand starts one command with busy retries and time-limit handling, and
 * PadCaption lines up the result column. Every row, whether run or skipped, goes into a RunRecord
 * that is handed to the recorder before the log is saved. lastHeader and inGroup carry across the
 * loop, so headers and empty lines appear only where the group changes.
 */
#include "installer/window/run/install_run.h"

#include <algorithm>
#include <exception>
#include <string>

#include "installer/window/run/installer_check.h"
#include "installer/window/run/log_file.h"
#include "installer/window/run/pending_restart.h"
#include "sysinfo/errors.h"
#include "sysinfo/number_text.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"

namespace {

// The header of a row that is not run, for the record only: a row without a header of its own
// (or with a group position the window does not know) has none.
std::u16string RecordedHeader(RunWindow& window, int group) {
  // An unknown group position raises KorvelError; it becomes an empty header, so recording a
  // skipped row never aborts the run.
  if (group == -1) return {};
  try {
    return window.GroupHeader(group);
  } catch (const KorvelError&) {
    return {};
  }
}

const std::u16string kErrorCaption = u"Fehler";

// Starts a row's command, and again after a wait while it ends with kInstallerBusyExitCode, up to
// the policy's number of starts; fills the step's exit code, result text, time limit and tries.
void RunCommand(RunWindow& window, RunSystem& system, const RunTexts& texts, const RunPolicy& policy,
                const std::u16string& command, const RunRow& row, RunStep& step) {
  Platform& platform = Platform::Current();
  const std::uint32_t timeout = row.TimeoutSeconds.value_or(policy.DefaultTimeoutSeconds);
  // A BusyTries of 0 still gives one start.
  const std::uint32_t tries = std::max<std::uint32_t>(policy.BusyTries, 1);
  CommandEnd end;
  for (std::uint32_t started = 1;; ++started) {
    const std::uint64_t startedAt = platform.UtcFileTime();
    const std::uint32_t startTick = platform.TickCount();
    end = system.RunAndWait(command, row.Param, kShowNormal, timeout);
    step.Tries.push_back({end.ExitCode, startedAt, platform.TickCount() - startTick});
    // Retrying stops on a timeout, on any exit code other than the busy code, after the last
    // allowed start, or once the application is ending.
    if (end.TimedOut || end.ExitCode != kInstallerBusyExitCode || started >= tries ||
        platform.ApplicationTerminating()) {
      break;
    }
    window.ShowWaiting(FillIn(texts.BusyWaiting, {{kSecondsPlaceholder, DecimalText(policy.BusyWaitSeconds)},
                                                  {kTryPlaceholder, DecimalText(started + 1)},
                                                  {kTriesPlaceholder, DecimalText(tries)}}));
    // The clamp keeps the product within 32 bits: 300 seconds gives 300000 ms, and anything above
    // 4294967 seconds is capped.
    system.Wait(std::min<std::uint32_t>(policy.BusyWaitSeconds, 0xFFFFFFFFu / 1000) * 1000);
    window.ShowWaiting(u"");
    if (platform.ApplicationTerminating()) break;
  }
  // With a single start Tries stays empty, so only rows that were retried list their tries.
  if (step.Tries.size() == 1) step.Tries.clear();
  step.ExitCode = end.ExitCode;
  if (end.TimedOut) {
    step.ExitCode = kTimedOutExitCode;
    step.TimedOutAfter = timeout;
    step.ResultText = FillIn(texts.TimedOut, {{kSecondsPlaceholder, DecimalText(timeout)}});
  } else {
    step.ResultText = GetResultText(end.ExitCode, texts);
  }
}

}  // namespace

std::u16string PadCaption(const std::u16string& caption, const std::function<int(const std::u16string&)>& measure) {
  std::u16string text = caption;
  int width = measure(text + u"t");
  while (width < StatusColumnWidth) {
    text += u' ';
    const int wider = measure(text + u"t");
    if (wider <= width) break;
    width = wider;
  }
  return text + u"\t";
}

void RunInstallation(RunWindow& window, LogPane& log, RunSystem& system, const RunTexts& texts,
                     const RunPolicy& policy, RunRecorder* recorder) {
  Platform& platform = Platform::Current();
  // The countdown is stopped first, so a later tick cannot call InstallClick and start a second
  // run.
  window.DisableControls();
  window.StopCountdown();
  log.Clear();
  // The header written last, while the rows written last belong to its group.
  std::u16string lastHeader;
  bool inGroup = false;

  RunRecord record;
  record.PendingRestartMarks = PendingRestartMarks();
  // The marks are recorded either way; stopping needs both the policy flag and at least one mark.
  record.StoppedForPendingRestart = policy.StopWhenRestartPending && !record.PendingRestartMarks.empty();
  if (record.StoppedForPendingRestart) {
    std::u16string marks;
    for (const std::u16string& mark : record.PendingRestartMarks) marks += (marks.empty() ? u"" : u", ") + mark;
    log.AddLogText(FillIn(texts.RestartPending, {{kMarksPlaceholder, marks}}) + u"\r\n");
  }
  const int count = window.RowCount();
  // The total counts checked rows, but skipped rows leave through continue before the count, so
  // done can end below checkedRows.
  int checkedRows = 0;
  for (int index = 0; index < count; ++index) {
    if (window.Row(index).Checked) ++checkedRows;
  }
  int done = 0;
  bool failed = false;
  window.ShowProgress(0, checkedRows, false);

  for (int index = 0; index < count; ++index) {
    RunStep step;
    try {
      const RunRow row = window.Row(index);
      step.Id = row.Id;
      step.Name = row.Name;
      if (!row.Checked || platform.ApplicationTerminating() || record.StoppedForPendingRestart) {
        // An unchecked row is reported as not checked even when a restart is pending or the
        // application is ending.
        const char16_t* reason = !row.Checked                     ? kNotChecked
                                 : record.StoppedForPendingRestart ? kRestartPending
                                                                   : kClosedBeforeItsTurn;
        record.Skipped.push_back({row.Id, RecordedHeader(window, row.Group), row.Name, reason});
        continue;
      }

      // A row without a group is installed like any other, under no header of its own; where
      // such rows follow a group's rows, the empty line that ends a group shows where they start.
      if (row.Group != -1) {
        const std::u16string header = window.GroupHeader(row.Group);
        step.Group = header;
        // A header is written when a group is entered or its header text changes; a change first
        // closes the previous group with an empty line.
        if (!inGroup || header != lastHeader) {
          if (inGroup) log.AddLogText(u"\r\n");
          log.AddLogHeader(header + u"\r\n");
          lastHeader = header;
          inGroup = true;
        }
      } else if (inGroup) {
        log.AddLogText(u"\r\n");
        inGroup = false;
      }

      const std::u16string command = BuildCommand(row.Path);
      step.CommandLine = command + u" " + row.Param;
      log.AddLogText(PadCaption(row.Name + u": ", [&](const std::u16string& t) { return window.MeasureText(t); }));
      window.BringToFront();
      // Debug must be exactly "1"; the run waits here until the box is closed, before the
      // installer is checked.
      if (row.Debug == u"1") window.ShowCommandLine(step.CommandLine);
      step.StartedAt = platform.UtcFileTime();
      const std::uint32_t startTick = platform.TickCount();
      // The installer stays open, and so unchanged, from its check until its command has ended.
      InstallerCheck check = CheckInstaller(row.Path, row.Integrity);
      const bool refused = check.Refused();
      step.Integrity = std::move(check.Record);
      if (refused) {
        step.ResultText = RefusalText(*step.Integrity, texts.HashMismatch, texts.SignerMismatch);
      } else {
        RunCommand(window, system, texts, policy, command, row, step);
        // The file is released only after RunCommand returns, so the installer cannot change
        // between its check and the end of its command.
        check.Held.reset();
      }
      step.DurationMs = platform.TickCount() - startTick;
      window.BringToFront();
      log.AddLogText(step.ResultText + u"\r\n");
    } catch (const std::exception& e) {
      step.ResultText = KindOf(e) + u" error raised, with message : " + MessageOf(e);
      window.ShowError(kErrorCaption, step.ResultText);
    }
    if (!Succeeded(step)) failed = true;
    record.Steps.push_back(std::move(step));
    window.ShowProgress(++done, checkedRows, failed);
  }

  // A stop for a pending restart suppresses the restart even when the window asks for one.
  record.RestartPlanned = window.RebootWhenFinish() && !record.StoppedForPendingRestart;
  if (recorder) {
    const std::u16string note = recorder->RunEnded(record);
    // An open group is first closed with an empty line.
    if (!note.empty()) log.AddLogText((inGroup ? u"\r\n" : u"") + note + u"\r\n");
  }
  const bool toldOfRestart = recorder && record.RestartPlanned;
  try {
    system.SaveLog(ExpandEnvironment(kLogFileName), log.PlainText());
  } catch (...) {
    if (toldOfRestart) recorder->RestartNotStarted();
    throw;
  }
  if (record.RestartPlanned) {
    // "-r -f -t 0" restarts at once and forces applications closed; a non-zero exit code counts as
    // the restart not having started.
    const std::uint32_t restart = system.RunAndWait(kShutdownProgram, u"-r -f -t 0", kShowHide, 0).ExitCode;
    if (restart != 0 && toldOfRestart) recorder->RestartNotStarted();
  }
  system.ProcessMessages();
  platform.Sleep(2000);
  system.Terminate();
}
