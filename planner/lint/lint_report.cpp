/*
 * Turns a rule code and a place into a finding with the code's fixed severity, and prepares values
 * for quoting inside one-line messages.
 */
#include "planner/lint/lint_report.h"

#include <initializer_list>

#include "sysinfo/errors.h"

LintSeverity SeverityOf(std::string_view code) {
  if (code == "KP120") return LintSeverity::Information;
  for (std::string_view error : {"KP101", "KP107", "KP117", "KP118", "KP119"})
    if (code == error) return LintSeverity::Error;
  return LintSeverity::Warning;
}

// Error breaks out of the switch and shares the final return, which also covers any value outside
// the three enumerators.
const char* SeverityName(LintSeverity severity) {
  switch (severity) {
    case LintSeverity::Information:
      return "information";
    case LintSeverity::Warning:
      return "warning";
    case LintSeverity::Error:
      break;
  }
  return "error";
}

void FileReport::Add(std::string_view code, TextPosition at, std::string message) {
  LintFinding finding;
  finding.Code = std::string(code);
  finding.Severity = SeverityOf(code);
  finding.File = file_;
  finding.Line = at.Line;
  // The column is forced to 0 when the line is unknown, so an unknown place is always {0, 0}.
  finding.Column = at.Line == 0 ? 0 : at.Column;
  finding.Message = std::move(message);
  findings_.push_back(std::move(finding));
}

std::string Quoted(std::u16string_view value, std::size_t most) { return "\"" + Shown(value, most) + "\""; }

// Copies code units until most are kept, turning each one below space into a space: u"abcdef" with
// most 3 gives abc..., and most 0 gives only ... for a non-empty value.
std::string Shown(std::u16string_view value, std::size_t most) {
  std::u16string shown;
  std::size_t i = 0;
  for (; i < value.size() && shown.size() < most; ++i) shown += value[i] < u' ' ? u' ' : value[i];
  // Never end on the first half of a surrogate pair.
  if (i < value.size() && !shown.empty() && shown.back() >= 0xD800 && shown.back() <= 0xDBFF) shown.pop_back();
  std::string out = ToUtf8(shown);
  // The ellipsis is added only when part of the input was left out.
  if (i < value.size()) out += "...";
  return out;
}
