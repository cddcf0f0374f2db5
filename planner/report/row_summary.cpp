/*
 * Turns a finished Report into per-row summaries and fleet totals. SummarizeRows walks every
 * machine's cells once and files each machine under its row, either as a success or in a failure,
 * not-run or not-offered group keyed by exit code and text. A second pass sorts the groups, sums
 * their machines and lists the machines the row is missing from. TotalsOf counts machines by their
 * run's own verdict. Machine and row numbers in the results are indexes into report.Machines and
 * report.Rows.
 */
#include <algorithm>
#include <map>

#include "planner/report/fleet_report.h"

namespace {

// A failure's exit code (kNoExitCode for none) and text; the text alone for the rest.
using GroupKey = std::pair<std::uint64_t, std::uint32_t>;
// One above the largest 32-bit exit code, so a failure without a code never shares a group with
// any coded one, 4294967295 included.
constexpr std::uint64_t kNoExitCode = 0x100000000ULL;

// Adds machine to the group of key, made on first use.
void Join(std::vector<MachineGroup>& groups, std::map<GroupKey, std::size_t>& index, GroupKey key,
          const ReportCell& cell, std::uint32_t machine) {
  // emplace keeps an existing entry, so added says whether the key is new; the stored index is
  // where the new group is about to be pushed.
  const auto [at, added] = index.emplace(key, groups.size());
  if (added) groups.push_back({cell.ExitCode, cell.Text, {}});
  groups[at->second].Machines.push_back(machine);
}

// Most machines first, then by exit code (none last) and text.
void Order(std::vector<MachineGroup>& groups, const Report& report) {
  std::sort(groups.begin(), groups.end(), [&](const MachineGroup& a, const MachineGroup& b) {
    if (a.Machines.size() != b.Machines.size()) return a.Machines.size() > b.Machines.size();
    // For equal counts, a coded group comes before one without a code and codes go in ascending
    // order; texts decide last.
    if (a.ExitCode != b.ExitCode) return b.ExitCode == std::nullopt || (a.ExitCode && *a.ExitCode < *b.ExitCode);
    return report.Texts[a.Text] < report.Texts[b.Text];
  });
}

std::uint32_t Total(const std::vector<MachineGroup>& groups) {
  std::uint32_t total = 0;
  for (const MachineGroup& group : groups) total += static_cast<std::uint32_t>(group.Machines.size());
  return total;
}

}  // namespace

std::vector<RowSummary> SummarizeRows(const Report& report) {
  std::vector<RowSummary> summaries(report.Rows.size());
  // Per row, the group of each exit code and text (failures) or text (the rest).
  std::vector<std::map<GroupKey, std::size_t>> failed(report.Rows.size()), notRun(report.Rows.size()),
      notOffered(report.Rows.size());
  // Holds pointers into report.Machines, which stay valid because report is not changed while this
  // function runs.
  std::vector<const std::u16string*> lastSuccess(report.Rows.size(), nullptr);  // the latest end of a run that succeeded it
  for (std::uint32_t m = 0; m < report.Machines.size(); ++m) {
    const ReportMachine& machine = report.Machines[m];
    for (const ReportCell& cell : machine.Cells) {
      RowSummary& summary = summaries[cell.Row];
      switch (cell.State) {
        case RowState::Succeeded:
          summary.Succeeded.push_back(m);
          if (lastSuccess[cell.Row] == nullptr || *lastSuccess[cell.Row] < machine.Ended) lastSuccess[cell.Row] = &machine.Ended;
          break;
        case RowState::Failed:
          // Example: 1603 with text 1 and a failure without a code with text 5 form two groups,
          // while two 1603 failures with the same text share one.
          Join(summary.Failed, failed[cell.Row], {cell.ExitCode ? *cell.ExitCode : kNoExitCode, cell.Text}, cell, m);
          break;
        case RowState::NotRun: Join(summary.NotRun, notRun[cell.Row], {0, cell.Text}, cell, m); break;
        case RowState::NotOffered: Join(summary.NotOffered, notOffered[cell.Row], {0, cell.Text}, cell, m); break;
      }
    }
  }
  for (std::uint32_t r = 0; r < summaries.size(); ++r) {
    RowSummary& summary = summaries[r];
    for (auto* groups : {&summary.Failed, &summary.NotRun, &summary.NotOffered}) Order(*groups, report);
    summary.FailedCount = Total(summary.Failed);
    summary.NotRunCount = Total(summary.NotRun);
    summary.NotOfferedCount = Total(summary.NotOffered);
    // A row that never succeeded lists no machine as missing.
    if (lastSuccess[r] == nullptr) continue;
    for (std::uint32_t m = 0; m < report.Machines.size(); ++m) {
      const ReportMachine& machine = report.Machines[m];
      // A machine is missing when its run ended strictly before the row's latest success and it
      // has no cell for the row. Example: a success ending at 10:00; runs ending at 07:00 and
      // 11:00 without the row; only the 07:00 one is missing, and so is none ending exactly at
      // 10:00.
      if (machine.Ended < *lastSuccess[r] && machine.CellOf(r) == nullptr) summary.Missing.push_back(m);
    }
  }
  return summaries;
}

ReportTotals TotalsOf(const Report& report) {
  ReportTotals totals;
  totals.Machines = static_cast<std::uint32_t>(report.Machines.size());
  for (const ReportMachine& machine : report.Machines) {
    // Each machine lands in exactly one of Succeeded and Failed; waiting for a restart is counted
    // separately and can overlap either.
    if (machine.RunSucceeded()) ++totals.Succeeded;
    else ++totals.Failed;
    if (machine.WaitsForRestart()) ++totals.WaitingForRestart;
  }
  totals.Rows = static_cast<std::uint32_t>(report.Rows.size());
  totals.Unread = static_cast<std::uint32_t>(report.Unread.size());
  return totals;
}
