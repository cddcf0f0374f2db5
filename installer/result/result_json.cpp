/*
 * Builds the result file's text in one string: ResultJson appends each field through the json
 * helpers and adds its own braces and line breaks, so the order of calls here is the order of keys
 * in the file. OutcomeName maps the ending, or a pending-restart stop, to its outcome word,
 * WriteIntegrity adds a nested object for rows that carry an installer check, and IsoUtcTime turns
 * every stored file time into text.
 */
#include "installer/result/result_json.h"

#include <cstdio>

#include "sysinfo/errors.h"
#include "sysinfo/json_text.h"
#include "sysinfo/number_text.h"

namespace {

const char* OutcomeName(RunEnding ending, const RunRecord& record) {
  // Checked before the ending, so a run stopped for a pending restart reads "pending-restart"
  // although its ending is Ran.
  if (record.StoppedForPendingRestart) return "pending-restart";
  switch (ending) {
    case RunEnding::NothingToInstall: return "nothing-to-install";
    case RunEnding::ClosedBeforeRun: return "closed-before-run";
    case RunEnding::Ran: return "run";
    case RunEnding::StartUpFailed: return "start-up-failed";
  }
  // Only a value outside the four enumerators gets here; it is reported as "run".
  return "run";
}

// The check of a row's installer: the reason it was refused (absent when it passed), the
// values the package names and what the file showed.
void WriteIntegrity(std::string& out, const IntegrityRecord& record) {
  using namespace json;
  Field(out, "integrity");
  out += '{';
  // passed follows from an empty Refusal alone, so a record with differing found values but no
  // refusal still reads true.
  Flag(out, "passed", record.Refusal.empty());
  if (!record.Refusal.empty()) Text(out, "reason", record.Refusal);
  const auto optional = [&](const char* name, const std::optional<std::u16string>& value) {
    if (value) Text(out, name, *value);
  };
  optional("expectedSha256", record.ExpectedSha256);
  optional("foundSha256", record.FoundSha256);
  optional("expectedSigner", record.ExpectedSigner);
  optional("foundSigner", record.FoundSigner);
  optional("expectedThumbprint", record.ExpectedThumbprint);
  optional("foundThumbprint", record.FoundThumbprint);
  // The status is padded to eight hexadecimal digits after "0x", as 0x800B0100 in the tests.
  if (record.SignatureStatus) Text(out, "signatureStatus", u"0x" + HexText<char16_t>(*record.SignatureStatus, 8));
  if (!record.ReadError.empty()) Text(out, "readError", record.ReadError);
  out += '}';
}

}  // namespace

std::u16string IsoUtcTime(std::uint64_t fileTime) {
  constexpr std::uint64_t kTicksPerMs = 10000;
  constexpr std::uint64_t kMsPerDay = 86400000;
  // Ticks below a millisecond are cut off here: a time 9999 ticks past a millisecond prints that
  // millisecond.
  const std::uint64_t ms = fileTime / kTicksPerMs;
  // Days since 1601-01-01, moved to the civil calendar counted from 0000-03-01.
  const std::int64_t days = static_cast<std::int64_t>(ms / kMsPerDay) + 584694;  // 1601-01-01 - 0000-03-01
  const std::uint64_t inDay = ms % kMsPerDay;
  // era counts whole 400-year cycles of 146097 days; the rest of the arithmetic works inside one
  // cycle.
  const std::int64_t era = days / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months run from March (0) to February (11), so a leap day is the last day of the internal
  // year. Example: fileTime 0 gives days 584694, era 4, dayOfEra 306, yearOfEra 0, monthIndex 10,
  // day 1, month 1, year 1601.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February belong to the internal year that began the previous March, hence the
  // added year.
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02llu:%02llu:%02llu.%03lluZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<unsigned long long>(inDay / 3600000), static_cast<unsigned long long>(inDay / 60000 % 60),
                static_cast<unsigned long long>(inDay / 1000 % 60), static_cast<unsigned long long>(inDay % 1000));
  return FromUtf8(text);
}

std::string ResultJson(const ResultFacts& facts) {
  using namespace json;
  std::string out = "{\"schema\": \"korvel-result/1\", ";
  Text(out, "korvelVersion", facts.KorvelVersion);
  // An empty text, as ResultReporter leaves when the computer name is unknown, is written as null.
  TextOrNull(out, "computer", facts.Computer);
  out += ",\n  \"windows\": {";
  Text(out, "version", facts.WindowsVersion);
  Text(out, "architecture", facts.Architecture);
  Number(out, "language", facts.Language);
  out += "},\n  ";
  Text(out, "started", IsoUtcTime(facts.StartedAt));
  Text(out, "ended", IsoUtcTime(facts.EndedAt));
  out += ",\n  ";
  Text(out, "outcome", FromUtf8(OutcomeName(facts.Ending, facts.Record)));
  Number(out, "exitCode", facts.ExitCode);
  Flag(out, "restart", facts.RestartStarted);
  Texts(out, "pendingRestart", facts.Record.PendingRestartMarks);
  out += ",\n  ";
  Objects(
      out, "ran", facts.Record.Steps,
      [&](const RunStep& step) {
        Text(out, "id", step.Id);
        TextOrNull(out, "group", step.Group);
        Text(out, "name", step.Name);
        Text(out, "commandLine", step.CommandLine);
        // An empty exit code is written as null rather than left out, so every row in ran has the
        // key.
        if (step.ExitCode) Number(out, "exitCode", *step.ExitCode);
        else Null(out, "exitCode");
        Text(out, "result", step.ResultText);
        Text(out, "started", IsoUtcTime(step.StartedAt));
        Number(out, "durationMs", step.DurationMs);
        // Only rows that carry a check record get the integrity object; the others end at
        // durationMs.
        if (step.Integrity) WriteIntegrity(out, *step.Integrity);
        // TimedOutAfter holds seconds; when set, both timedOut and a reason are added, 90 giving
        // "ended after 90 seconds: its time limit passed".
        if (step.TimedOutAfter) {
          Flag(out, "timedOut", true);
          Text(out, "reason", u"ended after " + DecimalText(*step.TimedOutAfter) + u" seconds: its time limit passed");
        }
        // Rows without retries have no tries key; the separator " " keeps the tries on the row's
        // line, where ran and notRun put each element on its own indented line.
        if (!step.Tries.empty()) {
          Objects(
              out, "tries", step.Tries,
              [&](const RunTry& tried) {
                Number(out, "exitCode", tried.ExitCode);
                Text(out, "started", IsoUtcTime(tried.StartedAt));
                Number(out, "durationMs", tried.DurationMs);
              },
              " ");
        }
      },
      "\n    ");
  out += ",\n  ";
  Objects(
      out, "notRun", facts.Record.Skipped,
      [&](const SkippedRow& row) {
        Text(out, "id", row.Id);
        TextOrNull(out, "group", row.Group);
        Text(out, "name", row.Name);
        Text(out, "reason", row.Reason);
      },
      "\n    ");
  out += ",\n  ";
  // The not-offered list is written with the same indent as ran and notRun, and the closing brace
  // follows it directly.
  WriteNotOffered(out, facts.NotOfferedItems, "\n    ");
  out += "}\n";
  return out;
}
