// Result files as Korvel writes them, made from a few words per record, for the report's tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "planner/report/fleet_report.h"

struct RanRecord {
  std::string Id, Group, Name;  // Group "" writes null
  std::optional<unsigned> ExitCode;
  std::string Result = "Fertig";
};

struct SkippedRecord {
  std::string Id, Group, Name, Reason = "not checked";
};

struct LeftOutRecord {
  std::string File;
  int Command = 0;
  std::optional<std::string> Id;  // none: a file written before records named their package
  std::string Group, Name, Reason;
};

struct ResultFixture {
  std::string Computer = "PC-1";
  std::string Ended = "2026-12-13T08:00:00.000Z";
  std::string Outcome = "run";
  unsigned ExitCode = 0;
  bool Restart = false;
  std::vector<std::string> PendingRestart;
  std::vector<RanRecord> Ran;
  std::vector<SkippedRecord> NotRun;
  std::vector<LeftOutRecord> NotOffered;

  std::string Json() const;
};

// A machine of a report made by hand: Windows 6.1.7601.17514 x64, German, its run from 07:58:02
// to 08:01:44 on 2026-12-13, its result file \\srv\results\COMPUTER.json, its counts made from
// its cells.
ReportMachine HandMadeMachine(const std::u16string& computer, std::uint32_t exitCode, std::vector<ReportCell> cells);

// Folds the files (name, contents) into a report, in the order given.
Report ReportOf(const std::vector<std::pair<std::u16string, std::string>>& files, bool allRuns = false);
