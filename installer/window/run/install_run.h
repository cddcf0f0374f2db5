// The installation run: every checked row of the detail view is started in turn, its result is
// written to the log pane, the pane is saved as the installation log, the machine restarts when
// asked to, and the program ends.
//
// The logic here is portable. It meets the window, the log pane and the application through
// three small interfaces, which the main window implements with its controls and with
// RunAndWait, the log file and the message loop; the environment, the clock and whether the
// application is ending it takes from the seam (platform.h).
//
// A row's command line is BuildCommand(path) + " " + param: command_line.h says how it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "installer/window/model/installer_integrity.h"
#include "installer/window/run/command_line.h"
#include "installer/window/run/result_text.h"
#include "installer/window/run/run_record.h"

// Width of the name column in the log pane, in pixels.
inline constexpr int StatusColumnWidth = 262;

// caption with as many blanks appended as it takes for the text plus the letter "t" to measure
// at least StatusColumnWidth pixels, then a tab. measure gives the width of a text in pixels.
// Stops adding blanks as soon as a blank no longer widens the text, so a font in which a blank
// measures nothing cannot keep it going.
std::u16string PadCaption(const std::u16string& caption, const std::function<int(const std::u16string&)>& measure);

// One row of the detail view, as the run reads it.
struct RunRow {
  bool Checked = false;
  int Group = -1;  // -1: no group
  std::u16string Name;
  std::u16string Path;
  std::u16string Param;
  std::u16string Debug;  // "1": show the command line before it runs
  std::u16string Id;     // the package's id
  InstallerIntegrity Integrity;  // checked on the held installer file before it starts
  // The command's own time limit in seconds (its "timeout"; 0: none); none: the policy's default.
  std::optional<std::uint32_t> TimeoutSeconds;
};

// How the run treats what a machine that nobody watches brings: an installer that never ends, a
// busy Windows Installer, a pending restart. The defaults are those of a settings file without
// a "run" element.
struct RunPolicy {
  std::uint32_t DefaultTimeoutSeconds = 0;  // for rows without a limit of their own; 0: none
  // Starts in all of a command that ends with kInstallerBusyExitCode (1618), the last one's
  // result counting; 1: one start only. Between two starts the run waits BusyWaitSeconds.
  std::uint32_t BusyTries = 3;
  std::uint32_t BusyWaitSeconds = 300;
  // Nothing is started when Windows has a restart pending (pending_restart.h).
  bool StopWhenRestartPending = false;
};

// The main window as the run sees it.
class RunWindow {
public:
  virtual ~RunWindow() = default;
  virtual int RowCount() = 0;
  virtual RunRow Row(int index) = 0;
  // Header of the detail view's group at position group. Raises a KorvelError (the list-index
  // error) when there is no such position.
  virtual std::u16string GroupHeader(int group) = 0;
  // Disables the left panel and everything in it; the log pane stays usable.
  virtual void DisableControls() = 0;
  // Stops the countdown for good.
  virtual void StopCountdown() = 0;
  virtual void BringToFront() = 0;
  // Shows a row's command line before it runs (its "debug" is "1") in the debug box, owned by
  // the window, and returns when the user has closed it.
  virtual void ShowCommandLine(const std::u16string& text) = 0;
  // Shows a failed row: an error message box with this caption and text, owned by the window.
  virtual void ShowError(const std::u16string& caption, const std::u16string& text) = 0;
  // Width in pixels of text in the window's font.
  virtual int MeasureText(const std::u16string& text) = 0;
  virtual bool RebootWhenFinish() = 0;
  // done of total checked rows have run; failed: one of them failed. Shown where the system
  // shows a program's progress (the taskbar button); nothing by default.
  virtual void ShowProgress(int /*done*/, int /*total*/, bool /*failed*/) {}
  // What the run waits for while no command runs (msg_wait_busy, filled in); empty when the wait
  // is over. Shown in the window's caption; nothing by default.
  virtual void ShowWaiting(const std::u16string& /*text*/) {}
};

// The rich-text log pane.
class LogPane {
public:
  virtual ~LogPane() = default;
  virtual void Clear() = 0;
  virtual void AddLogText(const std::u16string& text) = 0;    // plain, black
  virtual void AddLogHeader(const std::u16string& text) = 0;  // bold, underlined, blue
  virtual std::u16string PlainText() = 0;
};

// How a started command ended: its exit code, or kTimedOutExitCode when it was ended at its time
// limit (TimedOut).
struct CommandEnd {
  std::uint32_t ExitCode = 0;
  bool TimedOut = false;
};

// What the run asks of the application object: starting programs while the window stays
// responsive, the log file writer, the message steps and the end.
class RunSystem {
public:
  virtual ~RunSystem() = default;
  // Starts command + " " + parameters and waits for it; on Windows StartAndWait
  // (installer/window/win32/run_and_wait_win32.h). With a time limit (seconds, 0: none) the
  // command and every process it started are ended when it passes.
  virtual CommandEnd RunAndWait(const std::u16string& command, const std::u16string& parameters,
                                std::uint16_t showWindow, std::uint32_t timeoutSeconds) = 0;
  // Lets milliseconds pass while the window stays responsive; returns early once the application
  // is ending.
  virtual void Wait(std::uint32_t milliseconds) = 0;
  // Writes the log file (WriteLogFile in log_file.h); may raise its file-creation error.
  virtual bool SaveLog(const std::u16string& fileName, const std::u16string& text) = 0;
  virtual void ProcessMessages() = 0;
  // Asks the application to end.
  virtual void Terminate() = 0;
};

inline constexpr std::uint16_t kShowHide = 0;        // SW_HIDE
inline constexpr std::uint16_t kShowNormal = 1;      // SW_SHOWNORMAL

// The whole run (the install button's click action). Rows that come once the application is
// ending (Platform::ApplicationTerminating) are skipped. A recorder, when given, receives the
// run's record before the log is saved, and hears when the restart it was told of did not happen
// (RunRecorder). The log goes to
// ExpandEnvironment("%systemdrive%\ZebLog.txt"); after it the run sleeps two seconds
// (Platform::Sleep) before it ends the application. A failure on one row is shown through
// RunWindow::ShowError and the run goes on with the next row; a failure while saving the log
// is not caught and leaves the run before the restart and the end of the program. A row whose
// package names what its installer must be is started only when CheckInstaller (installer_check.h)
// lets it, with the file held open until the command has ended; a refused row is not started,
// its result is RefusalText, and it counts as failed.
//
// Before its first row the run reads the marks of a pending restart into the record; with
// policy.StopWhenRestartPending and a mark found it starts nothing (not even the restart): the
// log says why (msg_err_restart_pending), every listed row is recorded as not run, and the run
// saves its log and ends as usual. A row's command that ends with 1618 is started again after
// policy.BusyWaitSeconds, up to policy.BusyTries starts in all (the window shows msg_wait_busy
// meanwhile); one that passes its time limit is ended with what it started, and its row fails
// with msg_err_timeout and kTimedOutExitCode.
void RunInstallation(RunWindow& window, LogPane& log, RunSystem& system, const RunTexts& texts,
                     const RunPolicy& policy = {}, RunRecorder* recorder = nullptr);
