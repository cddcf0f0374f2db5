/*
 * Builds the fleet report as one JSON text by appending to a single string through the json
 * helpers. It writes the schema tag, the folders and file count, and totals from TotalsOf, then
 * one object per machine, per package row and per unread file. Rows are written from report.Rows
 * and summaries side by side, so summaries must hold an entry for each row at the same index.
 * Summaries refer to machines as indexes into report.Machines and to texts as indexes into
 * report.Texts; the two helpers above ReportJson turn those indexes into computer names and texts.
 */
#include "planner/report/report_text.h"
#include "sysinfo/json_text.h"

namespace {

// Writes groups as a list of objects: the group's text under the key given as text, and its
// machines as computer names. With exitCodes each object also gets exitCode, written as null when
// the group has none; failed groups pass true and not-run or not-offered groups pass false.
void WriteGroups(std::string& out, const char* name, const char* text, const std::vector<MachineGroup>& groups,
                 const Report& report, bool exitCodes) {
  using namespace json;
  Objects(
      out, name, groups,
      [&](const MachineGroup& group) {
        if (exitCodes) {
          if (group.ExitCode) Number(out, "exitCode", *group.ExitCode);
          else Null(out, "exitCode");
        }
        Text(out, text, report.Texts[group.Text]);
        Field(out, "machines");
        // The array is written by hand with ", " between names, so three machines give [a, b, c]
        // with each name escaped by json::String.
        out += '[';
        for (std::size_t i = 0; i < group.Machines.size(); ++i) {
          if (i) out += ", ";
          String(out, report.Machines[group.Machines[i]].Computer);
        }
        out += ']';
      },
      " ");
}

// Maps machine indexes to computer names first and then writes them as one list of texts; unlike
// the console report, it never shortens the list.
void WriteComputers(std::string& out, const char* name, const std::vector<std::uint32_t>& machines,
                    const Report& report) {
  std::vector<std::u16string> computers;
  computers.reserve(machines.size());
  for (const std::uint32_t m : machines) computers.push_back(report.Machines[m].Computer);
  json::Texts(out, name, computers);
}

}  // namespace

std::string ReportJson(const Report& report, const std::vector<RowSummary>& summaries) {
  using namespace json;
  const ReportTotals t = TotalsOf(report);
  std::string out = "{\"schema\": \"korvel-report/1\", ";
  Texts(out, "folders", report.Folders);
  Number(out, "filesFound", report.FilesFound);
  out += ",\n  \"totals\": {";
  Number(out, "machines", t.Machines);
  Number(out, "succeeded", t.Succeeded);
  Number(out, "failed", t.Failed);
  Number(out, "waitingForRestart", t.WaitingForRestart);
  Number(out, "rows", t.Rows);
  Number(out, "unread", t.Unread);
  out += "},\n  ";
  Objects(
      out, "machines", report.Machines,
      [&](const ReportMachine& m) {
        Text(out, "computer", m.Computer);
        Text(out, "file", m.File);
        Text(out, "outcome", m.Outcome);
        Number(out, "exitCode", m.ExitCode);
        Flag(out, "succeeded", m.RunSucceeded());
        Field(out, "windows");
        out += '{';
        Text(out, "version", m.WindowsVersion);
        Text(out, "architecture", m.Architecture);
        Number(out, "language", m.Language);
        out += '}';
        Text(out, "started", m.Started);
        Text(out, "ended", m.Ended);
        Number(out, "ran", m.Ran);
        Number(out, "failed", m.Failed);
        Number(out, "notRun", m.NotRun);
        Number(out, "notOffered", m.NotOffered);
        Flag(out, "restartStarted", m.RestartStarted);
        Flag(out, "restartNeeded", m.RestartNeeded);
        Texts(out, "pendingRestart", m.PendingRestart);
      },
      "\n    ");
  out += ",\n  ";
  // r counts the calls of the lambda and pairs each row with summaries[r]. A summaries vector
  // shorter than report.Rows would be read past its end.
  std::size_t r = 0;
  Objects(
      out, "rows", report.Rows,
      [&](const ReportRow& row) {
        const RowSummary& s = summaries[r++];
        Text(out, "id", row.Id);
        // A row without a group is written as null, so that it differs from a row whose group is
        // an empty string.
        if (row.HasGroup) Text(out, "group", row.Group);
        else Null(out, "group");
        Text(out, "name", row.Name);
        // Failed holds groups, not machines, so the machine count comes from FailedCount; 7
        // succeeded and 2 failed give 9.
        Number(out, "ran", s.Succeeded.size() + s.FailedCount);
        WriteComputers(out, "succeeded", s.Succeeded, report);
        WriteGroups(out, "failed", "result", s.Failed, report, true);
        WriteGroups(out, "notRun", "reason", s.NotRun, report, false);
        WriteGroups(out, "notOffered", "reason", s.NotOffered, report, false);
        WriteComputers(out, "missing", s.Missing, report);
      },
      "\n    ");
  out += ",\n  ";
  Objects(
      out, "unread", report.Unread,
      [&](const UnreadFile& file) {
        Text(out, "file", file.File);
        Text(out, "reason", file.Reason);
      },
      "\n    ");
  out += "}\n";
  return out;
}
