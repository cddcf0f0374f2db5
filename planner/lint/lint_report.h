// Collecting the findings of one file, and writing the values they name into a message.
#pragma once

#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "planner/lint/package_lint.h"
#include "planner/lint/text_position.h"

// The severity each code always has: KP101, KP107, KP117, KP118 and KP119 are errors, KP120 is
// information, every other code a warning.
LintSeverity SeverityOf(std::string_view code);

// Adds findings about one file to a list.
class FileReport {
public:
  FileReport(std::u16string file, std::vector<LintFinding>& findings) : file_(std::move(file)), findings_(findings) {}
  const std::u16string& File() const { return file_; }
  void Add(std::string_view code, TextPosition at, std::string message);

private:
  std::u16string file_;
  std::vector<LintFinding>& findings_;
};

// A value for a message: in double quotes, UTF-8, control characters shown as spaces, and cut
// to its first shown code units (with "...") so that a message stays one line of sensible length.
std::string Quoted(std::u16string_view value, std::size_t shown = 80);
// The same without the quotes, for names and values set in a message's own words.
std::string Shown(std::u16string_view value, std::size_t shown = 80);
