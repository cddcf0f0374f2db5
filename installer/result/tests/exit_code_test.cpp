/*
 * Checks ExitCodeOf against a table of runs, each built from exit codes, at most one skipped row's
 * reason and a restart flag, and checks that only the /exitcode switch turns the outcome into the
 * process's code.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "installer/result/exit_code.h"

namespace {

// Builds a row that differs only in its exit code; an empty optional is a row without one.
RunStep Step(std::optional<std::uint32_t> exitCode) {
  RunStep step;
  step.ExitCode = exitCode;
  return step;
}

TEST(ExitCode, SummarisesTheRunInTheWindowsInstallerCodes) {
  // An empty exit code, as a row that raised an error or whose installer was refused leaves.
  const std::optional<std::uint32_t> raised;
  // Rows that pair conditions, such as a failure beside a busy row, pin down which check in
  // ExitCodeOf's order wins; what names the case when it fails.
  const struct {
    const char* what;
    RunEnding ending;
    std::vector<std::optional<std::uint32_t>> exitCodes;
    const char16_t* skipped;  // reason of one row that did not run, or none
    bool restart;
    std::uint32_t expected;
  } rows[] = {
      {"nothing to install", RunEnding::NothingToInstall, {}, nullptr, false, 0},
      {"all succeeded", RunEnding::Ran, {0u, 18u, 0u}, nullptr, false, 0},
      {"unchecked rows do not count", RunEnding::Ran, {0u}, kNotChecked, false, 0},
      {"a restart is needed", RunEnding::Ran, {0u, 3010u}, nullptr, false, 3010},
      {"Korvel restarts", RunEnding::Ran, {0u, 3010u}, nullptr, true, 1641},
      {"Korvel restarts, none needed it", RunEnding::Ran, {0u}, nullptr, true, 1641},
      {"a command failed", RunEnding::Ran, {0u, 1603u, 3010u}, nullptr, true, 1603},
      {"an installer's own 1641 is a failure, as the log says", RunEnding::Ran, {1641u}, nullptr, false, 1603},
      {"a command could not start", RunEnding::Ran, {0x80070002u}, nullptr, false, 1603},
      {"a row raised an error", RunEnding::Ran, {raised}, nullptr, false, 1603},
      {"closed during the run", RunEnding::Ran, {3010u}, kClosedBeforeItsTurn, true, 1602},
      {"closed during the run after a failure", RunEnding::Ran, {5u}, kClosedBeforeItsTurn, false, 1603},
      {"closed before the run", RunEnding::ClosedBeforeRun, {}, kClosedBeforeTheRun, false, 1602},
      {"the start-up failed", RunEnding::StartUpFailed, {}, nullptr, false, 1603},
      {"still busy after the last try", RunEnding::Ran, {0u, 1618u, 3010u}, nullptr, true, 1618},
      {"busy and closed during the run", RunEnding::Ran, {1618u}, kClosedBeforeItsTurn, false, 1618},
      {"busy beside another failure", RunEnding::Ran, {1618u, 1603u}, nullptr, false, 1603},
      {"busy beside a refused installer", RunEnding::Ran, {1618u, raised}, nullptr, false, 1603},
      {"ended at its time limit", RunEnding::Ran, {1460u, 0u}, nullptr, false, 1603},
      {"a pending restart stopped the run", RunEnding::Ran, {}, kRestartPending, false, 350},
  };
  for (const auto& row : rows) {
    RunRecord record;
    for (const auto& code : row.exitCodes) record.Steps.push_back(Step(code));
    // The id and name are placeholders; ExitCodeOf reads only the skipped row's Reason.
    if (row.skipped) record.Skipped.push_back({u"id", u"", u"name", row.skipped});
    // A run stopped by a pending restart is described by the kRestartPending reason, so that one
    // row also sets the flag ExitCodeOf checks right after a failed start-up.
    record.StoppedForPendingRestart = row.skipped == kRestartPending;
    EXPECT_EQ(ExitCodeOf(row.ending, record, row.restart), row.expected) << row.what;
  }
}

// Without /exitcode Korvel ends with 0, or 1 after an error, whatever the outcome.
TEST(ExitCode, OnlyTheSwitchMakesTheOutcomeThePrograms) {
  // These are all seven codes ExitCodeOf can return; without the switch each collapses to 0.
  for (const std::uint32_t outcome : {0u, 350u, 1602u, 1603u, 1618u, 1641u, 3010u}) {
    EXPECT_EQ(ExitCodeAfterRun(true, outcome), static_cast<int>(outcome));
    EXPECT_EQ(ExitCodeAfterRun(false, outcome), 0) << outcome;
  }
  // An error ends with 1603 only under the switch, else with 1.
  EXPECT_EQ(ExitCodeAfterError(true), 1603);
  EXPECT_EQ(ExitCodeAfterError(false), 1);
}

}  // namespace
