/*
 * Writes plans and lint findings as one JSON text under the "korvelplan/1" schema. PlanJson writes
 * the tree, then each Plan through AddPlan, then the findings; AddPlan writes the machine
 * description, the settings and package files, the window, message and countdown, both row views,
 * the run's commands, the restart state and the left-out packages. Braces and line breaks are
 * appended by hand between the json helper calls, so a field moved across them must keep the
 * output balanced.
 */
#include "planner/plan/plan_json.h"

#include <optional>

#include "sysinfo/errors.h"
#include "sysinfo/json_text.h"

namespace {

using json::Flag;
using json::Null;
using json::Number;
using json::Objects;
using json::Text;
using json::TextOrNull;
using json::Texts;

// A value that may be missing: the text as it is (an empty one too), or null.
void Optional(std::string& out, const char* name, const std::optional<std::u16string>& value) {
  // Keeps unset apart from empty: an empty hash or signer is written as "", and only a missing
  // value as null.
  if (value) Text(out, name, *value);
  else Null(out, name);
}

// The rows of a view; a detail row with what its installer must be.
void Rows(std::string& out, const char* name, const std::vector<PlanRow>& rows, bool details) {
  Objects(out, name, rows, [&](const PlanRow& row) {
    Flag(out, "checked", row.Checked);
    TextOrNull(out, "group", row.Group);
    Text(out, "caption", row.Caption);
    Text(out, "name", row.Name);
    Text(out, "id", row.Id);
    Text(out, "path", row.Path);
    Text(out, "param", row.Param);
    Text(out, "desc", row.Desc);
    Text(out, "prereq", row.Prereq);
    // Main rows end here; integrity and timeout belong to detail rows only.
    if (!details) return;
    Optional(out, "sha256", row.Integrity.Sha256);
    Optional(out, "signer", row.Integrity.Signer);
    Optional(out, "thumbprint", row.Integrity.Thumbprint);
    Number(out, "timeout", row.TimeoutSeconds);
  });
}

void AddPlan(std::string& out, const Plan& plan) {
  out += "{\"machine\": {";
  Text(out, "name", plan.ProfileName);
  Text(out, "release", plan.Release);
  Text(out, "referenceVersion", plan.ReferenceVersion);
  Text(out, "architecture", plan.Architecture);
  Flag(out, "wow64", plan.Wow64);
  Number(out, "language", plan.Language);
  out += "},\n    ";
  Text(out, "appPath", plan.AppPath);
  TextOrNull(out, "settingsFile", plan.SettingsFile);
  out += ",\n    ";
  Texts(out, "packageFiles", plan.PackageFiles);
  out += ",\n    ";
  Flag(out, "window", plan.WindowShown);
  TextOrNull(out, "message", plan.Message);
  // The countdown goes in a nested object of its own.
  out += ", \"countdown\": {";
  Number(out, "seconds", plan.CountdownSeconds);
  Flag(out, "running", plan.CountdownRunning);
  out += "},\n    ";
  Rows(out, "mainRows", plan.MainRows, false);
  out += ",\n    ";
  Rows(out, "detailRows", plan.DetailRows, true);
  out += ",\n    ";
  Texts(out, "run", plan.Commands);
  Flag(out, "restart", plan.Restart);
  Texts(out, "pendingRestart", plan.PendingRestartMarks);
  Flag(out, "stoppedForPendingRestart", plan.StoppedForPendingRestart);
  out += ",\n    ";
  WriteNotOffered(out, plan.LeftOut.Items, "\n      ");
  out += '}';
}

}  // namespace

std::string PlanJson(const std::u16string& tree, const std::vector<Plan>& plans,
                     const std::vector<LintFinding>& findings) {
  std::string out = "{\"schema\": \"korvelplan/1\", ";
  Text(out, "tree", tree);
  out += ",\n  \"plans\": [";
  for (std::size_t i = 0; i < plans.size(); ++i) {
    // The first plan follows a bare line break, each later one a comma and a line break.
    out += i > 0 ? ",\n  " : "\n  ";
    AddPlan(out, plans[i]);
  }
  out += "],\n  ";
  // Code, severity name and message are held as UTF-8 and converted before writing; file is
  // already UTF-16.
  Objects(out, "findings", findings, [&](const LintFinding& finding) {
    Text(out, "code", FromUtf8(finding.Code));
    Text(out, "severity", FromUtf8(SeverityName(finding.Severity)));
    Text(out, "file", finding.File);
    Number(out, "line", finding.Line);
    Number(out, "column", finding.Column);
    Text(out, "message", FromUtf8(finding.Message));
  });
  out += "}\n";
  return out;
}
