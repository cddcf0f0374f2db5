// One Korvel run as its result file tells it (installer/result/result_json.h writes the file,
// schema "korvel-result/1"), read back for the fleet report.
//
// ReadResultRun never throws and never reads outside bytes: every file that is not such a result
// file (not UTF-8 JSON, another or no "schema", cut off, a field of the wrong kind or a time that
// is not Korvel's ISO 8601 form) yields no run and a one-line reason. Fields the reader does not
// know are skipped, so later additions to the schema still read. Nesting deeper than 64 levels
// counts as not JSON. A UTF-8 byte-order mark is allowed before the document.
//
// A file must have "schema" (exactly "korvel-result/1"), "ended", "outcome" and "exitCode". The
// rest may be missing, as in files of older or later Korvels: "started" and "windows" (and each
// of its fields) read as empty, "restart" as false, a missing list as an empty one, and in a
// record a missing text as empty, a missing "group" as none and a missing "exitCode" as null. A
// field that is there must be of its kind, or the file is refused with a reason that names it:
// "exitCode" of "ran" item 2 is not a number. Numbers must be whole and within their
// field's range (exit codes 0 to 4294967295, the language a signed 32-bit number, "command" from
// 0): no fraction, no exponent. Of a field given twice the last counts. The byte of a reason
// counts from 0 at the file's first byte, the byte-order mark included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What became of one row of the run, in the order the report counts them.
enum class RowState : std::uint8_t {
  Succeeded,   // "ran" with exit code 0, 18 or 3010
  Failed,      // "ran" with any other exit code, or none (an error before its command ran)
  NotRun,      // "notRun": listed, not run
  NotOffered,  // "notOffered": left out by the loader
};

struct ResultRow {
  RowState State = RowState::Succeeded;
  std::u16string Id;     // notOffered: empty when the file does not say (files before it did)
  std::u16string Group;  // the group header; empty with HasGroup false for a row without a group
                         // (null, or "", which Korvel writes as null)
  bool HasGroup = false;
  std::u16string Name;
  std::optional<std::uint32_t> ExitCode;  // ran rows; none for null
  std::u16string Text;     // ran: the result text; notRun and notOffered: the reason
  bool RestartNeeded = false;  // ran with exit code 3010
  bool TimedOut = false;
  // notOffered only: the package file, and the command's position among its "cmd" elements
  // (0: the whole package).
  std::u16string File;
  int Command = 0;
};

struct ResultRun {
  std::u16string Computer;  // "computer"; null or empty: the file's name without its extension
  std::u16string WindowsVersion, Architecture;
  std::int32_t Language = 0;
  std::u16string Started, Ended;  // as written: "2026-12-13T07:58:02.125Z" (they sort as text)
  std::u16string Outcome;         // "run", "nothing-to-install", ...
  std::uint32_t ExitCode = 0;
  bool RestartStarted = false;                // "restart"
  std::vector<std::u16string> PendingRestart;  // "pendingRestart" (absent in older files: empty)
  std::vector<ResultRow> Rows;                 // ran, then notRun, then notOffered, each in file order
};

struct ReadResult {
  std::optional<ResultRun> Run;
  std::u16string Problem;  // why there is no run: "not JSON at byte 17: ...", "unknown schema ...", ...
};

// fileStem names the computer of a file whose "computer" is null.
ReadResult ReadResultRun(std::string_view bytes, const std::u16string& fileStem);

// Exit codes of a command that Korvel counts as success (0, 18 and 3010).
bool IsSuccessExitCode(std::uint32_t code);
