// The exit code Korvel ends with. With "/exitcode" it is one of the codes deployment systems know
// from the Windows Installer, summarising how the run went (ExitCodeOf below, which the result
// reporter computes: installer/result/result_reporter.h); without it Korvel ends with 0, or 1
// when an error ended it. installer/main.cpp returns ExitCodeAfterRun or ExitCodeAfterError.
#pragma once

#include <cstdint>

#include "installer/window/run/run_record.h"

// How Korvel came to its end.
enum class RunEnding {
  NothingToInstall,  // the start-up found nothing this machine needs
  ClosedBeforeRun,   // the window was closed before the run began
  Ran,               // the run took place
  StartUpFailed,     // the start-up ended with an error
};

inline constexpr std::uint32_t kExitSuccess = 0;
inline constexpr std::uint32_t kExitRestartStarted = 1641;   // ERROR_SUCCESS_REBOOT_INITIATED
inline constexpr std::uint32_t kExitRestartRequired = 3010;  // ERROR_SUCCESS_REBOOT_REQUIRED
inline constexpr std::uint32_t kExitFailed = 1603;           // ERROR_INSTALL_FAILURE
inline constexpr std::uint32_t kExitUserExit = 1602;         // ERROR_INSTALL_USEREXIT
inline constexpr std::uint32_t kExitInstallerBusy = 1618;    // ERROR_INSTALL_ALREADY_RUNNING
inline constexpr std::uint32_t kExitRestartPending = 350;    // ERROR_FAIL_NOACTION_REBOOT

// The first that applies: 1603 when the start-up failed; 350 when a pending restart kept the run
// from starting anything; 1603 when a row failed (any exit code but 0, 18 and 3010, a row that
// raised an error, or one whose installer was refused) other than with 1618; 1618 when the rows
// that failed all ended with 1618 after their last try, so that the deployment system tries
// again later; 1602 when the window was closed before the run or
// before a checked row's turn; 1641 when Korvel started the restart; 3010 when a row asked for a
// restart; else 0 (nothing to install included).
std::uint32_t ExitCodeOf(RunEnding ending, const RunRecord& record, bool restartStarted);

// The program's exit code when it ends normally: outcome (ExitCodeOf) with "/exitcode", else 0.
inline int ExitCodeAfterRun(bool exitCodeSwitch, std::uint32_t outcome) {
  return exitCodeSwitch ? static_cast<int>(outcome) : 0;
}
// The program's exit code when an error ended it: 1603 with "/exitcode", else 1.
inline int ExitCodeAfterError(bool exitCodeSwitch) { return exitCodeSwitch ? static_cast<int>(kExitFailed) : 1; }
