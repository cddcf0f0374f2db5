/*
 * Test helpers that write result files in Korvel's JSON shape from the fixture structs, fold such
 * files into a Report through ReportBuilder, and build a ReportMachine directly for tests that
 * bypass the reader. ResultFixture::Json fixes every field the tests do not vary (Windows data,
 * start times, command lines, durations) and writes the three record lists in the order given.
 */
#include "planner/report/tests/fleet_fixture.h"

namespace {

// A JSON string; the fixtures' texts need no escapes but quotes and backslashes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// An empty group is written as null, the form Korvel uses for a group of "", so fixtures never
// write an empty group string.
std::string GroupOrNull(const std::string& group) { return group.empty() ? "null" : Quoted(group); }

}  // namespace

std::string ResultFixture::Json() const {
  // An empty Computer writes null, which makes the reader name the machine after its file.
  std::string out = "{\"schema\": \"korvel-result/1\", \"korvelVersion\": \"1.0.0\", \"computer\": " +
                    (Computer.empty() ? std::string("null") : Quoted(Computer)) +
                    ",\n  \"windows\": {\"version\": \"6.1.7601.17514\", \"architecture\": \"x64\", \"language\": 1031},\n"
                    "  \"started\": \"2026-12-13T07:00:00.000Z\", \"ended\": " +
                    Quoted(Ended) + ",\n  \"outcome\": " + Quoted(Outcome) + ", \"exitCode\": " +
                    std::to_string(ExitCode) + ", \"restart\": " + (Restart ? "true" : "false") +
                    ", \"pendingRestart\": [";
  for (std::size_t i = 0; i < PendingRestart.size(); ++i) out += (i ? ", " : "") + Quoted(PendingRestart[i]);
  out += "],\n  \"ran\": [";
  for (std::size_t i = 0; i < Ran.size(); ++i) {
    const RanRecord& r = Ran[i];
    // The command line is built from the id, and a missing exit code writes null, which the report
    // reads as a failure before the command ran.
    out += std::string(i ? "," : "") + "\n    {\"id\": " + Quoted(r.Id) + ", \"group\": " + GroupOrNull(r.Group) +
           ", \"name\": " + Quoted(r.Name) + ", \"commandLine\": \"C:\\\\Korvel\\\\" + r.Id +
           "\\\\setup.exe /q\", \"exitCode\": " + (r.ExitCode ? std::to_string(*r.ExitCode) : "null") +
           ", \"result\": " + Quoted(r.Result) + ", \"started\": \"2026-12-13T07:10:00.000Z\", \"durationMs\": 1200}";
  }
  out += "],\n  \"notRun\": [";
  for (std::size_t i = 0; i < NotRun.size(); ++i) {
    const SkippedRecord& r = NotRun[i];
    out += std::string(i ? "," : "") + "\n    {\"id\": " + Quoted(r.Id) + ", \"group\": " + GroupOrNull(r.Group) +
           ", \"name\": " + Quoted(r.Name) + ", \"reason\": " + Quoted(r.Reason) + "}";
  }
  out += "],\n  \"notOffered\": [";
  for (std::size_t i = 0; i < NotOffered.size(); ++i) {
    const LeftOutRecord& r = NotOffered[i];
    out += std::string(i ? "," : "") + "\n    {\"file\": " + Quoted(r.File) +
           ", \"command\": " + std::to_string(r.Command);
    // Without an Id the record carries neither "id" nor "group", as in older files; the report
    // then has to match it to a row by name.
    if (r.Id) out += ", \"id\": " + Quoted(*r.Id) + ", \"group\": " + GroupOrNull(r.Group);
    out += ", \"name\": " + Quoted(r.Name) + ", \"path\": \"\", \"reason\": " + Quoted(r.Reason) + "}";
  }
  return out + "]}\n";
}

Report ReportOf(const std::vector<std::pair<std::u16string, std::string>>& files, bool allRuns) {
  ReportBuilder builder(allRuns);
  for (const auto& [name, contents] : files) builder.AddFile(name, contents);
  // Every given file counts as found under the single folder "R", so FilesFound equals
  // files.size() even when some files are refused.
  return builder.Finish({u"R"}, static_cast<std::uint32_t>(files.size()));
}

ReportMachine HandMadeMachine(const std::u16string& computer, std::uint32_t exitCode, std::vector<ReportCell> cells) {
  ReportMachine m;
  m.Computer = computer;
  m.File = u"\\\\srv\\results\\" + computer + u".json";
  m.WindowsVersion = u"6.1.7601.17514";
  m.Architecture = u"x64";
  m.Language = 1031;
  m.Started = u"2026-12-13T07:58:02.125Z";
  m.Ended = u"2026-12-13T08:01:44.310Z";
  m.Outcome = u"run";
  m.ExitCode = exitCode;
  for (const ReportCell& cell : cells) {
    switch (cell.State) {
      case RowState::Succeeded: ++m.Ran; break;
      // A failed cell counts as both ran and failed, so a machine with two failures shows Ran 2
      // and Failed 2.
      case RowState::Failed: ++m.Ran, ++m.Failed; break;
      case RowState::NotRun: ++m.NotRun; break;
      case RowState::NotOffered: ++m.NotOffered; break;
    }
  }
  // The counts are taken from cells before it is moved into the machine.
  m.Cells = std::move(cells);
  return m;
}
