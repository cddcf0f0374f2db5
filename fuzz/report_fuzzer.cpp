// The fleet report's reader of result files on arbitrary bytes: the bytes as one machine's result
// file (ReadResultRun), and as JSON for the reader under it. Nothing may crash, hang or read out
// of bounds, and for every input:
// - the file is read or has a problem, never both, and the problem is one line; the JSON reader
//   refuses the same bytes exactly when the problem is one of JSON;
// - a run read has an "ended" of Korvel's form, a computer, and its rows in the order of their
//   lists, each in the state its exit code gives;
// - every value of a document read holds its members inside it, as many as it counts, and every
//   string's text is UTF-8 that reads back the same through UTF-16.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "planner/report/json_reader.h"
#include "planner/report/result_run.h"
#include "sysinfo/errors.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "report_fuzzer: %s\n", what);
    std::abort();
  }
}

int ListOf(RowState state) {
  switch (state) {
    case RowState::Succeeded:
    case RowState::Failed: return 0;
    case RowState::NotRun: return 1;
    case RowState::NotOffered: return 2;
  }
  return 3;
}

void CheckRun(const ResultRun& run) {
  Require(!run.Computer.empty(), "a run without a computer");
  Require(run.Ended.size() == 24 && run.Ended.back() == u'Z', "an ended time not of Korvel's form");
  Require(run.Started.empty() || run.Started.size() == 24, "a started time not of Korvel's form");
  int list = 0;
  for (const ResultRow& row : run.Rows) {
    Require(ListOf(row.State) >= list, "rows out of the order of their lists");
    list = ListOf(row.State);
    Require(row.HasGroup == !row.Group.empty(), "a group that is there and empty, or not there and named");
    if (list == 0) {
      const bool succeeded = row.ExitCode && IsSuccessExitCode(*row.ExitCode);
      Require(succeeded == (row.State == RowState::Succeeded), "a ran row whose state is not its exit code's");
      Require(row.RestartNeeded == (row.ExitCode == 3010u), "a restart needed without 3010, or 3010 without one");
    } else {
      Require(!row.ExitCode && !row.RestartNeeded && !row.TimedOut, "an exit code on a row that did not run");
    }
    Require(list == 2 || (row.File.empty() && row.Command == 0), "a package file on a row that was offered");
    Require(row.Command >= 0, "a negative command position");
  }
}

// Checks the value at index and what it holds; returns the index after it.
std::size_t CheckValue(const JsonDocument& document, const JsonValue& value, std::size_t index) {
  Require(value.End > index && value.End <= document.ValueCount(), "a value that ends outside the document");
  if (value.Kind == JsonKind::String) {
    const std::string_view text = document.Text(value);
    Require(text.size() == value.Length, "a string whose text is not its length");
    Require(ToUtf8(document.Utf16(value)) == text, "a string that is not UTF-8");
  }
  if (value.Kind != JsonKind::Array && value.Kind != JsonKind::Object) {
    Require(value.End == index + 1, "a value without members that holds some");
    return value.End;
  }
  std::uint32_t members = 0;
  std::size_t next = index + 1;
  for (const JsonValue* member = document.First(value); member; member = document.Next(value, *member)) {
    Require(member == &document.Root() + next, "members that do not follow each other");
    const bool name = value.Kind == JsonKind::Object && members % 2 == 0;
    Require(!name || member->Kind == JsonKind::String, "a field whose name is not a string");
    next = CheckValue(document, *member, next);
    ++members;
  }
  Require(next == value.End, "members that do not fill their array or object");
  Require(members == (value.Kind == JsonKind::Object ? 2 * value.Length : value.Length),
          "an array or object that does not count its members");
  return next;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes are copied to storage of their own size, so that a read past them shows.
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const ReadResult read = ReadResultRun(bytes, u"fuzzed");
  Require(read.Run.has_value() == read.Problem.empty(), "a file both read and refused, or neither");
  Require(read.Problem.find_first_of(u"\r\n") == std::u16string::npos, "a problem of more than one line");
  if (read.Run) CheckRun(*read.Run);

  JsonDocument document;
  const bool parsed = document.Parse(bytes, true);
  const std::u16string& problem = read.Problem;
  const bool jsonProblem = problem.rfind(u"not JSON at byte ", 0) == 0 || problem.rfind(u"cut off at byte ", 0) == 0 ||
                           problem.rfind(u"not UTF-8 at byte ", 0) == 0;
  Require(parsed != jsonProblem, "the JSON reader and the result file disagree on the JSON");
  if (parsed) {
    Require(CheckValue(document, document.Root(), 0) == document.ValueCount(), "values after the root");
  } else {
    Require(document.Error().Offset <= size, "an error beyond the text");
  }
  return 0;
}
