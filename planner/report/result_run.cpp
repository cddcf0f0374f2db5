/*
 * Turns the bytes of one result file into a ResultRun, or into a one-line reason why it can't be
 * read. ReadResultRun parses with JsonDocument, and RunReader then reads the top object, its
 * windows object and the three record lists through Fields, which finds each object's known names
 * in one pass. Each accessor checks the kind and range of its value and throws Unreadable with a
 * reason naming the field and, inside a list, its item. ReadResultRun catches that and bad_alloc,
 * so a file gives either a whole run or a problem. Rows from ran, notRun and notOffered are
 * appended to one list in that order, each marked with its state.
 */
#include "planner/report/result_run.h"

#include <array>
#include <limits>
#include <new>

#include "planner/report/json_reader.h"

namespace {

constexpr std::string_view kSchema = "korvel-result/1";

// Why a file is no result file: thrown while its fields are read, caught by ReadResultRun.
struct Unreadable {
  std::string Reason;
};

// Being noreturn, Refuse can end a check with no return value after it.
[[noreturn]] void Refuse(std::string reason) { throw Unreadable{std::move(reason)}; }

// A value as a reason shows it: quoted, with the escapes JSON would need, and cut after 60 bytes
// (at a character's start), so that the reason stays one short line.
std::string Quoted(std::string_view text) {
  std::size_t shown = text.size();
  // If byte 60 is a continuation byte (10xxxxxx), the cut moves back to that character's first
  // byte; a 3-byte character starting at byte 59 makes the cut 59.
  if (shown > 60) {
    shown = 60;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
  }
  std::string quoted = "\"";
  for (const char c : text.substr(0, shown)) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      quoted += "\\u00";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 15];
    } else {
      quoted += c;
    }
  }
  if (shown < text.size()) quoted += "...";
  return quoted + '"';
}

// A number as a reason shows it: as written, cut after 30 characters.
std::string Shown(std::string_view number) {
  return number.size() <= 30 ? std::string(number) : std::string(number.substr(0, 30)) + "...";
}

// Where a field is: at the top of the file, in "windows", or in an item of a list.
struct Place {
  const char* List = nullptr;
  std::uint32_t Item = 0;  // from 1; 0 outside lists
};

// Gives "id" of "ran" item 3 in a list, "version" of "windows" in the windows object, and just
// "ended" at the top.
std::string NameOf(const char* field, Place place) {
  std::string name = "\"" + std::string(field) + "\"";
  if (place.List) {
    name += " of \"" + std::string(place.List) + "\"";
    if (place.Item) name += " item " + std::to_string(place.Item);
  }
  return name;
}

// The fields of one object that the reader knows, found in one pass over it; of a name given
// twice the last counts, and names it does not know are skipped.
template <std::size_t N>
class Fields {
public:
  Fields(const JsonDocument& document, const JsonValue& object, const std::array<std::string_view, N>& names) {
    // The walk alternates: First gives the first name, Next after a name gives its value, and Next
    // after that value gives the following name. A repeated name overwrites its slot, so the last
    // one counts.
    for (const JsonValue* name = document.First(object); name;) {
      const JsonValue* value = document.Next(object, *name);
      if (!value) break;  // not in a tree the reader made: a name always has its value
      const std::string_view text = document.Text(*name);
      for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
          found_[i] = value;
          break;
        }
      }
      name = document.Next(object, *value);
    }
  }
  const JsonValue* operator[](std::size_t field) const { return found_[field]; }

private:
  // Every slot starts as null, so an absent field reads as a null pointer.
  std::array<const JsonValue*, N> found_{};
};

// Each enumerator indexes both Fields and the name array, so the order here must match kTopNames,
// and the last enumerator gives the count.
enum TopField { kSchemaField, kComputer, kWindows, kStarted, kEnded, kOutcome, kExitCode, kRestart,
                kPendingRestart, kRan, kNotRun, kNotOffered, kTopFields };
constexpr std::array<std::string_view, kTopFields> kTopNames = {
    "schema", "computer", "windows", "started", "ended", "outcome", "exitCode", "restart",
    "pendingRestart", "ran", "notRun", "notOffered"};

enum WindowsField { kVersion, kArchitecture, kLanguage, kWindowsFields };
constexpr std::array<std::string_view, kWindowsFields> kWindowsNames = {"version", "architecture", "language"};

// The fields of the records of "ran", "notRun" and "notOffered"; each list reads those it has.
enum RecordField { kId, kGroup, kName, kRowExitCode, kResult, kTimedOut, kReason, kFile, kCommand, kRecordFields };
constexpr std::array<std::string_view, kRecordFields> kRecordNames = {
    "id", "group", "name", "exitCode", "result", "timedOut", "reason", "file", "command"};

// "YYYY-MM-DDTHH:MM:SS.mmmZ", UTC with milliseconds, as Korvel writes its times, with a date that
// exists and a time of day from 00:00:00.000 to 23:59:59.999.
bool IsKorvelTime(std::string_view text) {
  constexpr std::string_view kForm = "0000-00-00T00:00:00.000Z";
  // In kForm a '0' stands for any digit and every other character must match exactly, so the
  // lengths and separators are checked before any number is read.
  if (text.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    if (kForm[i] == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != kForm[i]) return false;
  }
  const auto number = [&](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: year 2000 gives February 29 days, year 1900 gives 28.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // Hours must be below 24 and minutes and seconds below 60, so a second of 60 is refused; the
  // three millisecond digits may be any digits.
  return number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60;
}

// Reads the fields of a parsed result file, each of the kind it must be.
class RunReader {
public:
  explicit RunReader(const JsonDocument& document) : document_(document) {}

  ResultRun Read(const std::u16string& fileStem) const {
    const JsonValue& root = document_.Root();
    // The schema is checked before any other field, so any other JSON object is refused with a
    // reason about its schema, not about a missing field.
    if (root.Kind != JsonKind::Object) Refuse("not a Korvel result file: not a JSON object");
    const Fields<kTopFields> top(document_, root, kTopNames);
    const JsonValue* schema = top[kSchemaField];
    if (!schema) Refuse("no \"schema\": not a Korvel result file");
    if (schema->Kind != JsonKind::String) Refuse("\"schema\" is not a string");
    if (document_.Text(*schema) != kSchema) Refuse("unknown schema " + Quoted(document_.Text(*schema)));

    ResultRun run;
    bool named = false;
    run.Computer = TextOrNull(top[kComputer], "computer", {}, named);
    // An absent, null or empty computer falls back to the file's stem.
    if (!named) run.Computer = fileStem;
    if (const JsonValue* windows = top[kWindows]) {
      if (windows->Kind != JsonKind::Object) Refuse("\"windows\" is not an object");
      const Fields<kWindowsFields> fields(document_, *windows, kWindowsNames);
      const Place place{"windows"};
      run.WindowsVersion = Text(fields[kVersion], "version", place);
      run.Architecture = Text(fields[kArchitecture], "architecture", place);
      if (fields[kLanguage]) {
        run.Language = static_cast<std::int32_t>(Whole(*fields[kLanguage], "language", place,
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
      }
    }
    // started may be absent, while ended, outcome and exitCode must be present, each checked by
    // Required.
    if (top[kStarted]) run.Started = Time(*top[kStarted], "started");
    run.Ended = Time(Required(top[kEnded], "ended"), "ended");
    run.Outcome = Text(&Required(top[kOutcome], "outcome"), "outcome", {});
    run.ExitCode = ExitCode(Required(top[kExitCode], "exitCode"), {});
    run.RestartStarted = Flag(top[kRestart], "restart", {});
    if (const JsonValue* marks = List(top[kPendingRestart], "pendingRestart")) {
      run.PendingRestart.reserve(marks->Length);
      std::uint32_t item = 0;
      for (const JsonValue* mark = document_.First(*marks); mark; mark = document_.Next(*marks, *mark)) {
        ++item;
        // Items are counted from 1 in the reason, so the second item that is not a string reads
        // "pendingRestart" item 2.
        if (mark->Kind != JsonKind::String)
          Refuse("\"pendingRestart\" item " + std::to_string(item) + " is not a string");
        run.PendingRestart.push_back(document_.Utf16(*mark));
      }
    }

    const JsonValue* ran = List(top[kRan], "ran");
    const JsonValue* notRun = List(top[kNotRun], "notRun");
    const JsonValue* notOffered = List(top[kNotOffered], "notOffered");
    // One reserve covers all three lists, since every record of each becomes one row.
    run.Rows.reserve((ran ? ran->Length : 0) + (notRun ? notRun->Length : 0) + (notOffered ? notOffered->Length : 0));
    ForEachRecord(ran, "ran", [&](const Fields<kRecordFields>& record, Place place) {
      ResultRow& row = run.Rows.emplace_back();
      ReadRowName(row, record, place);
      // An absent or null exitCode leaves the row with none, and the next step counts such a row
      // as failed.
      if (const JsonValue* code = record[kRowExitCode]; code && code->Kind != JsonKind::Null) {
        if (code->Kind != JsonKind::Number) Refuse(NameOf("exitCode", place) + " is not a number or null");
        row.ExitCode = ExitCode(*code, place);
      }
      row.State = row.ExitCode && IsSuccessExitCode(*row.ExitCode) ? RowState::Succeeded : RowState::Failed;
      // An empty exit code compares unequal to 3010, so only a row that reported 3010 needs a
      // restart.
      row.RestartNeeded = row.ExitCode == 3010u;
      row.TimedOut = Flag(record[kTimedOut], "timedOut", place);
      row.Text = Text(record[kResult], "result", place);
    });
    ForEachRecord(notRun, "notRun", [&](const Fields<kRecordFields>& record, Place place) {
      ResultRow& row = run.Rows.emplace_back();
      row.State = RowState::NotRun;
      ReadRowName(row, record, place);
      row.Text = Text(record[kReason], "reason", place);
    });
    ForEachRecord(notOffered, "notOffered", [&](const Fields<kRecordFields>& record, Place place) {
      ResultRow& row = run.Rows.emplace_back();
      row.State = RowState::NotOffered;
      // The file and command are read before the name, so their errors are reported first; command
      // must be from 0 to the largest int.
      row.File = Text(record[kFile], "file", place);
      if (record[kCommand])
        row.Command = static_cast<int>(Whole(*record[kCommand], "command", place, 0, std::numeric_limits<int>::max()));
      ReadRowName(row, record, place);
      row.Text = Text(record[kReason], "reason", place);
    });
    return run;
  }

private:
  // An absent required field is refused with a reason such as no "ended".
  static const JsonValue& Required(const JsonValue* value, const char* name) {
    if (!value) Refuse("no \"" + std::string(name) + "\"");
    return *value;
  }

  // A string; empty when absent.
  std::u16string Text(const JsonValue* value, const char* name, Place place) const {
    if (!value) return {};
    if (value->Kind != JsonKind::String) Refuse(NameOf(name, place) + " is not a string");
    return document_.Utf16(*value);
  }

  // A string, or null for none: has tells which; an empty string counts as none, as Korvel writes
  // none as null.
  std::u16string TextOrNull(const JsonValue* value, const char* name, Place place, bool& has) const {
    // has is cleared first, so it is false on every return path except a non-empty string.
    has = false;
    if (!value || value->Kind == JsonKind::Null) return {};
    if (value->Kind != JsonKind::String) Refuse(NameOf(name, place) + " is not a string or null");
    std::u16string text = document_.Utf16(*value);
    has = !text.empty();
    return text;
  }

  // true or false; false when absent.
  bool Flag(const JsonValue* value, const char* name, Place place) const {
    if (!value) return false;
    if (value->Kind != JsonKind::True && value->Kind != JsonKind::False)
      Refuse(NameOf(name, place) + " is not true or false");
    return value->Kind == JsonKind::True;
  }

  std::int64_t Whole(const JsonValue& value, const char* name, Place place, std::int64_t min, std::int64_t max) const {
    if (value.Kind != JsonKind::Number) Refuse(NameOf(name, place) + " is not a number");
    // The range check is left to document_.Whole; a -1 exit code gives "exitCode" is not a whole
    // number from 0 to 4294967295: -1.
    const std::optional<std::int64_t> number = document_.Whole(value, min, max);
    if (!number) {
      Refuse(NameOf(name, place) + " is not a whole number from " + std::to_string(min) + " to " +
             std::to_string(max) + ": " + Shown(document_.Text(value)));
    }
    return *number;
  }

  std::uint32_t ExitCode(const JsonValue& value, Place place) const {
    return static_cast<std::uint32_t>(Whole(value, "exitCode", place, 0, std::numeric_limits<std::uint32_t>::max()));
  }

  std::u16string Time(const JsonValue& value, const char* name) const {
    if (value.Kind != JsonKind::String) Refuse(NameOf(name, {}) + " is not a string");
    if (!IsKorvelTime(document_.Text(value))) Refuse(NameOf(name, {}) + " is not a time: " + Quoted(document_.Text(value)));
    return document_.Utf16(value);
  }

  // A list; none when absent, which reads as empty.
  const JsonValue* List(const JsonValue* value, const char* name) const {
    // An absent list returns null, and the callers treat null as empty: ForEachRecord returns at
    // once and the reserve counts 0.
    if (value && value->Kind != JsonKind::Array) Refuse(NameOf(name, {}) + " is not a list");
    return value;
  }

  template <typename Read>
  void ForEachRecord(const JsonValue* list, const char* name, Read read) const {
    if (!list) return;
    // Item counts from 1 and is passed on, so errors raised by read name the record's place.
    Place place{name, 0};
    for (const JsonValue* record = document_.First(*list); record; record = document_.Next(*list, *record)) {
      ++place.Item;
      if (record->Kind != JsonKind::Object)
        Refuse("\"" + std::string(name) + "\" item " + std::to_string(place.Item) + " is not an object");
      read(Fields<kRecordFields>(document_, *record, kRecordNames), place);
    }
  }

  // The row's id, group and name, as every list names a row.
  void ReadRowName(ResultRow& row, const Fields<kRecordFields>& record, Place place) const {
    row.Id = Text(record[kId], "id", place);
    // ReadRowName writes whether a group was given straight into row.HasGroup.
    row.Group = TextOrNull(record[kGroup], "group", place, row.HasGroup);
    row.Name = Text(record[kName], "name", place);
  }

  const JsonDocument& document_;
};

std::u16string Utf16(const std::string& text) {
  std::u16string converted;
  AppendUtf16(converted, text);
  return converted;
}

std::u16string ProblemOf(const JsonError& error) {
  const std::string at = std::to_string(error.Offset);
  switch (error.Kind) {
    // The offset is in bytes of the file, and any other error kind adds the parser's own reason.
    case JsonErrorKind::CutOff: return Utf16("cut off at byte " + at);
    case JsonErrorKind::NotUtf8: return Utf16("not UTF-8 at byte " + at);
    default: return Utf16("not JSON at byte " + at + ": " + error.Reason);
  }
}

}  // namespace

ReadResult ReadResultRun(std::string_view bytes, const std::u16string& fileStem) {
  ReadResult result;
  try {
    JsonDocument document;
    // A parse failure returns with the problem set and no run.
    if (!document.Parse(bytes, true)) {
      result.Problem = ProblemOf(document.Error());
      return result;
    }
    result.Run = RunReader(document).Read(fileStem);
  } catch (const Unreadable& unreadable) {
    // The run stays empty, so the result carries only the reason.
    result.Run.reset();
    result.Problem = Utf16(unreadable.Reason);
  } catch (const std::bad_alloc&) {
    result.Run.reset();
    // Running out of memory while parsing or reading gives this fixed reason instead of an
    // exception.
    result.Problem = u"too large to read";
  }
  return result;
}

// A ran row with one of these codes is marked succeeded; 3010 also makes the row need a restart.
bool IsSuccessExitCode(std::uint32_t code) { return code == 0 || code == 18 || code == 3010; }
