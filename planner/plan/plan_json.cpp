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
  if (out.back() != '{' && out.back() != ' ') out += ", ";
  out += '"';
  out += name;
  out += "\": ";
}

void Text(std::string& out, const char* name, const std::u16string& value) {
  AddField(out, name);
  AddString(out, value);
}

void TextOrNull(std::string& out, const char* name, const std::u16string& value) {
  AddField(out, name);
  AddOptional(out, value);
}

void Flag(std::string& out, const char* name, bool value) {
  AddField(out, name);
  out += value ? "true" : "false";
}

void Number(std::string& out, const char* name, long long value) {
  AddField(out, name);
  out += std::to_string(value);
}

void Texts(std::string& out, const char* name, const std::vector<std::u16string>& texts) {
  AddField(out, name);
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    AddString(out, texts[i]);
  }
  out += ']';
}

// A list of objects, one per line, each written by add.
template <typename Item, typename Add>
void Objects(std::string& out, const char* name, const std::vector<Item>& items, Add add) {
  AddField(out, name);
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += i > 0 ? ",\n      {" : "\n      {";
    add(items[i]);
    out += '}';
  }
  out += ']';
}

void Rows(std::string& out, const char* name, const std::vector<PlanRow>& rows) {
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
  out += ", \"countdown\": {";
  Number(out, "seconds", plan.CountdownSeconds);
  Flag(out, "running", plan.CountdownRunning);
  out += "},\n    ";
  Rows(out, "mainRows", plan.MainRows);
  out += ",\n    ";
  Rows(out, "detailRows", plan.DetailRows);
  out += ",\n    ";
  Texts(out, "run", plan.Commands);
  Flag(out, "restart", plan.Restart);
  out += ",\n    ";
  Objects(out, "notOffered", plan.LeftOut, [&](const PlanLeftOut& left) {
    Text(out, "file", left.File);
    Number(out, "command", left.Command);
    Text(out, "name", left.Name);
    Text(out, "path", left.Path);
    Text(out, "reason", left.Reason);
  });
  out += '}';
}

}  // namespace

std::string PlanJson(const std::u16string& tree, const std::vector<Plan>& plans,
                     const std::vector<LintFinding>& findings) {
  std::string out = "{\"schema\": \"korvelplan/1\", ";
  Text(out, "tree", tree);
  out += ",\n  \"plans\": [";
  for (std::size_t i = 0; i < plans.size(); ++i) {
    out += i > 0 ? ",\n  " : "\n  ";
    AddPlan(out, plans[i]);
  }
  out += "],\n  ";
  Objects(out, "findings", findings, [&](const LintFinding& finding) {
    Text(out, "code", FromUtf8(finding.Code));
    Text(out, "severity", finding.Severity == LintSeverity::Error ? u"error" : u"warning");
    Text(out, "file", finding.File);
    Number(out, "line", finding.Line);
    Number(out, "column", finding.Column);
    Text(out, "message", FromUtf8(finding.Message));
  });
  out += "}\n";
  return out;
}
