// The fleet report: what happened on every machine, from the result files Korvel's "/result:"
// leaves on a share (one per machine, "\\server\share\%computername%.json").
//
// A report keeps, per computer, the newest run (by "ended"; every run with allRuns), and per
// package row (id, group header, name) what became of it on each machine. Its memory grows with
// the machines and the distinct rows and texts, not with the files' sizes: a file is read,
// folded in and dropped.
//
// Files that are no result file, and a second file that names the same computer and the same
// "ended" with different contents, are listed with the reason (Unread) and never count as a
// machine; a file with the same contents as one read before (a copy) is left out silently.
//
// Rows are matched as follows. "ran" and "notRun" records name their row by id, group header and
// name. A "notOffered" record of a command names the row it would have been by id and name (its
// group is the package's own, which a translation may rename): it counts for every row with that
// id and name; a "notOffered" record of a whole package (command 0) counts for every row of that
// id. When no run lists such a row, the record makes one (its group as the package names it).
// Files before notOffered records carried an id match by name alone, and a package that could not
// be read at all makes a row named by its file. When a run names one row more than once (two
// commands of one package without names of their own), a failure counts first, then a success,
// then the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "planner/report/result_run.h"

struct UnreadFile {
  std::u16string File;
  std::u16string Reason;
};

struct ReportRow {
  std::u16string Id;
  std::u16string Group;
  bool HasGroup = false;
  std::u16string Name;
};

// What one machine's run made of one row.
struct ReportCell {
  std::uint32_t Row = 0;  // index into Report::Rows
  RowState State = RowState::Succeeded;
  std::optional<std::uint32_t> ExitCode;
  std::uint32_t Text = 0;  // index into Report::Texts: result text or reason
};

struct ReportMachine {
  std::u16string Computer;
  std::u16string File;  // the result file it was read from
  std::u16string WindowsVersion, Architecture;
  std::int32_t Language = 0;
  std::u16string Started, Ended, Outcome;
  std::uint32_t ExitCode = 0;
  bool RestartStarted = false;
  std::vector<std::u16string> PendingRestart;
  bool RestartNeeded = false;  // a command ended with 3010 and Korvel did not restart
  std::uint32_t Ran = 0, Failed = 0, NotRun = 0, NotOffered = 0;  // records of the file (Ran counts Failed too)
  std::vector<ReportCell> Cells;  // ordered by Row, one per row the run names

  // The run's exit code says it succeeded: 0, 3010 (a restart is needed) or 1641 (Korvel
  // restarted). Every other code (1603, 1618, 1602, 350) counts as failed.
  bool RunSucceeded() const { return ExitCode == 0 || ExitCode == 3010 || ExitCode == 1641; }
  // The run asked for a restart that did not happen, or found one pending.
  bool WaitsForRestart() const { return RestartNeeded || !PendingRestart.empty(); }
  const ReportCell* CellOf(std::uint32_t row) const;  // none when the run does not name the row
};

struct Report {
  std::vector<std::u16string> Folders;  // as given
  std::uint32_t FilesFound = 0;         // "*.json" files below them
  std::vector<ReportMachine> Machines;  // by computer name (without regard to ASCII case), then ended
  std::vector<ReportRow> Rows;          // by group header (rows without a group last), id, name
  std::vector<std::u16string> Texts;    // every result text and reason, each once
  std::vector<UnreadFile> Unread;       // by file name
};

// Folds result files into a report, one at a time.
class ReportBuilder {
public:
  explicit ReportBuilder(bool allRuns);
  ~ReportBuilder();
  ReportBuilder(const ReportBuilder&) = delete;
  ReportBuilder& operator=(const ReportBuilder&) = delete;

  // Reads the contents of file (its full path, as listed) and folds it in, or lists it as unread.
  void AddFile(const std::u16string& file, std::string_view bytes);
  // Lists file as unread (it could not be opened or read).
  void AddUnreadable(const std::u16string& file, const std::u16string& reason);
  // The report of every file added so far; the builder starts over empty.
  Report Finish(std::vector<std::u16string> folders, std::uint32_t filesFound);

private:
  struct State;
  std::unique_ptr<State> state_;
};

// Machines grouped by what one row did there.
struct MachineGroup {
  std::optional<std::uint32_t> ExitCode;  // failures only
  std::uint32_t Text = 0;                 // index into Report::Texts
  std::vector<std::uint32_t> Machines;    // indexes into Report::Machines, in their order
};

struct RowSummary {
  std::vector<std::uint32_t> Succeeded;   // machines
  std::vector<MachineGroup> Failed;       // by exit code and result text
  std::vector<MachineGroup> NotRun;       // by reason
  std::vector<MachineGroup> NotOffered;   // by reason
  // Machines whose run does not name the row at all, although a run that ended later on another
  // machine ran it with success: the row was added (or fixed) after their run.
  std::vector<std::uint32_t> Missing;
  std::uint32_t FailedCount = 0, NotRunCount = 0, NotOfferedCount = 0;
};

// One summary per row of report.Rows; each list of groups is ordered by the number of machines,
// most first, then by exit code and text.
std::vector<RowSummary> SummarizeRows(const Report& report);

// The counts of the report's first line.
struct ReportTotals {
  std::uint32_t Machines = 0, Succeeded = 0, Failed = 0, WaitingForRestart = 0, Rows = 0, Unread = 0;
};
ReportTotals TotalsOf(const Report& report);
