// KorvelPlan report [--all-runs] [--json] [--html FILE] DIR...
//
// reads every Korvel result file ("*.json", recursively) below the folders, keeps per computer
// the newest run (every run with --all-runs), and writes what happened per machine and per
// package row: as text (lines of at most 100 columns), or with --json as one JSON document
// ("korvel-report/1"); --html FILE also writes the report as one self-contained page to FILE.
// Files that are no result file are listed with the reason and never stop the report.
//
// Exit codes, as the planner's: 0 every machine's run succeeded, 1 one failed (or left out
// rows because another installation ran, or stopped for a pending restart), 3 a usage or input
// error: no folder, a folder that cannot be read, no result file at all, a page that cannot be
// written.
#pragma once

#include <string>
#include <vector>

inline constexpr int kReportSucceeded = 0;  // every machine's run succeeded
inline constexpr int kReportFailures = 1;   // a machine's run did not
// A usage or input error ends with kPlanUsageError (planner/cli/plan_command.h).

// Runs the command with arguments ("report" first); out and err receive UTF-8.
int RunReportCommand(const std::vector<std::u16string>& arguments, std::string& out, std::string& err);
