#include "planner/plan/plan_json.h"

#include <cstdio>

#include "sysinfo/errors.h"

namespace {

void AddString(std::string& out, const std::string& utf8) {
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AddString(std::string& out, const std::u16string& text) { AddString(out, ToUtf8(text)); }

// A text, or null when it is empty.
void AddOptional(std::string& out, const std::u16string& text) {
  if (text.empty()) out += "null";
  else AddString(out, text);
}

void AddField(std::string& out, const char* name) {
  if (out.back() != '{') out += ", ";
  out += '"';
  out += name;
  out += "\": ";
}

void AddStrings(std::string& out, const std::vector<std::u16string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    AddString(out, texts[i]);
  }
  out += ']';
}

void AddRows(std::string& out, const std::vector<PlanRow>& rows) {
  out += '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PlanRow& row = rows[i];
    out += i > 0 ? ",\n      {" : "\n      {";
    AddField(out, "checked");
    out += row.Checked ? "true" : "false";
    AddField(out, "group");
    AddOptional(out, row.Group);
    const std::pair<const char*, const std::u16string*> texts[] = {
        {"caption", &row.Caption}, {"name", &row.Name},   {"id", &row.Id},       {"path", &row.Path},
        {"param", &row.Param},     {"desc", &row.Desc},   {"prereq", &row.Prereq}};
    for (const auto& [name, text] : texts) {
      AddField(out, name);
      AddString(out, *text);
    }
    out += '}';
  }
  out += ']';
}

void AddPlan(std::string& out, const Plan& plan) {
  out += "{";
  AddField(out, "machine");
  out += "{";
  AddField(out, "name");
  AddString(out, plan.ProfileName);
  AddField(out, "release");
  AddString(out, plan.Release);
  AddField(out, "referenceVersion");
  AddString(out, plan.ReferenceVersion);
  AddField(out, "architecture");
  AddString(out, plan.Architecture);
  AddField(out, "wow64");
  out += plan.Wow64 ? "true" : "false";
  AddField(out, "language");
  out += std::to_string(plan.Language);
  out += "},\n    ";
  out += "\"appPath\": ";
  AddString(out, plan.AppPath);
  AddField(out, "settingsFile");
  AddOptional(out, plan.SettingsFile);
  out += ",\n    \"packageFiles\": ";
  AddStrings(out, plan.PackageFiles);
  out += ",\n    \"window\": ";
  out += plan.WindowShown ? "true" : "false";
  out += ", \"message\": ";
  AddOptional(out, plan.Message);
  out += ", \"countdown\": {\"seconds\": " + std::to_string(plan.CountdownSeconds) +
         ", \"running\": " + (plan.CountdownRunning ? "true" : "false") + "},\n    \"mainRows\": ";
  AddRows(out, plan.MainRows);
  out += ",\n    \"detailRows\": ";
  AddRows(out, plan.DetailRows);
  out += ",\n    \"run\": ";
  AddStrings(out, plan.Commands);
  out += ", \"restart\": ";
  out += plan.Restart ? "true" : "false";
  out += ",\n    \"notOffered\": [";
  for (std::size_t i = 0; i < plan.LeftOut.size(); ++i) {
    const PlanLeftOut& left = plan.LeftOut[i];
    out += i > 0 ? ",\n      {" : "\n      {";
    AddField(out, "file");
    AddString(out, left.File);
    AddField(out, "command");
    out += std::to_string(left.Command);
    AddField(out, "name");
    AddString(out, left.Name);
    AddField(out, "path");
    AddString(out, left.Path);
    AddField(out, "reason");
    AddString(out, left.Reason);
    out += '}';
  }
  out += "]}";
}

}  // namespace

std::string PlanJson(const std::u16string& tree, const std::vector<Plan>& plans,
                     const std::vector<LintFinding>& findings) {
  std::string out = "{\"schema\": \"korvelplan/1\", \"tree\": ";
  AddString(out, tree);
  out += ",\n  \"plans\": [";
  for (std::size_t i = 0; i < plans.size(); ++i) {
    out += i > 0 ? ",\n  " : "\n  ";
    AddPlan(out, plans[i]);
  }
  out += "],\n  \"findings\": [";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const LintFinding& finding = findings[i];
    out += i > 0 ? ",\n    {" : "\n    {";
    AddField(out, "code");
    AddString(out, finding.Code);
    AddField(out, "severity");
    AddString(out, std::string(finding.Severity == LintSeverity::Error ? "error" : "warning"));
    AddField(out, "file");
    AddString(out, finding.File);
    AddField(out, "line");
    out += std::to_string(finding.Line);
    AddField(out, "column");
    out += std::to_string(finding.Column);
    AddField(out, "message");
    AddString(out, finding.Message);
    out += '}';
  }
  out += "]}\n";
  return out;
}
