/*
 * Checks the record in a fixed order and returns the first code that applies, so a check's place
 * decides which code wins when several hold.
 */
#include "installer/result/exit_code.h"

#include <algorithm>

std::uint32_t ExitCodeOf(RunEnding ending, const RunRecord& record, bool restartStarted) {
  const auto& steps = record.Steps;
  const auto& skipped = record.Skipped;
  if (ending == RunEnding::StartUpFailed) return kExitFailed;
  if (record.StoppedForPendingRestart) return kExitRestartPending;
  // An empty exit code, as a raised or refused row has, never equals the busy code.
  const auto busy = [](const RunStep& step) { return step.ExitCode == kInstallerBusyExitCode; };
  if (std::any_of(steps.begin(), steps.end(), [&](const RunStep& step) { return !Succeeded(step) && !busy(step); })) {
    return kExitFailed;
  }
  // Reached only when every failed row was busy, so 1618 beats the closing and restart codes.
  if (std::any_of(steps.begin(), steps.end(), busy)) return kExitInstallerBusy;
  if (ending == RunEnding::ClosedBeforeRun ||
      std::any_of(skipped.begin(), skipped.end(),
                  [](const SkippedRow& row) { return row.Reason == kClosedBeforeItsTurn; })) {
    return kExitUserExit;
  }
  if (restartStarted) return kExitRestartStarted;
  if (std::any_of(steps.begin(), steps.end(), NeedsRestart)) return kExitRestartRequired;
  return kExitSuccess;
}
