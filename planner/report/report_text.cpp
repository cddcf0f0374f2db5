/*
 * Renders the report as console text. Each line is built in UTF-16 and converted to UTF-8 as it is
 * appended. ReportText writes two wrapped summary lines, then MachineLines (a fixed-width table
 * and a restarts section), then RowLines (for each package row its counts and its failed, not-run,
 * not-offered and missing machines), and last the files not read. Every text taken from a result
 * file reaches the output through Fitted or Wrapped, which both pass it through Printable first.
 * Column counts treat a surrogate pair as one column.
 */
#include "planner/report/report_text.h"

#include <algorithm>

#include "sysinfo/errors.h"

namespace {

// Wrapped breaks its lines at this width. The machine table is fixed at 15+1+18+1+5+1+20+1+16
// columns plus four 5-column counts, 98 in all, so it stays under this width.
constexpr std::size_t kWidth = 100;
// A list of machines in the text names this many; the JSON and the page name them all.
constexpr std::size_t kNamesShown = 20;

// text with every control character (C0, DEL, C1) shown as U+FFFD: a result file's text must
// not move the cursor, ring or send escape sequences to the console it is shown on.
std::u16string Printable(std::u16string text) {
  // Tabs and line breaks count as controls too, so a reason that holds a line break still prints
  // on one line.
  for (char16_t& c : text)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u'\uFFFD';
  return text;
}

// Columns a text takes: one per character (a surrogate pair is one).
std::size_t ColumnsOf(const std::u16string& text) {
  std::size_t columns = 0;
  for (const char16_t c : text)
    if (c < 0xDC00 || c > 0xDFFF) ++columns;
  return columns;
}

// text in exactly width columns: cut with "…" when longer, padded with blanks when shorter.
std::u16string Fitted(const std::u16string& given, std::size_t width, bool right = false) {
  const std::u16string text = Printable(given);
  std::u16string fitted;
  std::size_t columns = ColumnsOf(text);
  // The loop stops on reaching the width-th starting character, so width-1 columns are kept and
  // the ellipsis fills the last one. For width 5, "Computer-01" becomes "Comp…". Low surrogates
  // are not starts, so a kept pair is never split.
  if (columns > width) {
    std::size_t kept = 0;
    for (const char16_t c : text) {
      const bool starts = c < 0xDC00 || c > 0xDFFF;
      if (starts && ++kept == width) break;
      fitted += c;
    }
    return fitted + u"\u2026";
  }
  const std::u16string padding(width - columns, u' ');
  // right puts the blanks first so that numbers line up at their last digit.
  return right ? padding + text : text + padding;
}

// Appends text as lines of at most kWidth columns, broken at blanks: the first line behind
// first, the others behind indent blanks. A word longer than a line stands alone on its line.
void Wrapped(std::string& out, const std::u16string& first, const std::u16string& given, std::size_t indent) {
  const std::u16string text = Printable(given);
  std::u16string line = Printable(first);
  std::size_t columns = ColumnsOf(line);
  bool lineHasWord = false;
  std::size_t at = 0;
  // Words are split at each single blank, so a run of blanks yields empty words, which keep that
  // spacing within a line. A trailing blank ends the loop without adding a word.
  while (at < text.size()) {
    std::size_t end = text.find(u' ', at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string word = text.substr(at, end - at);
    const std::size_t wordColumns = ColumnsOf(word);
    // A break happens only once the line holds a word, so the first word always follows first and
    // an overlong word stands alone. At 95 columns a 6-column word needs 95+1+6=102 and so starts
    // a new line at indent.
    if (lineHasWord && columns + 1 + wordColumns > kWidth) {
      out += ToUtf8(line) + "\n";
      line.assign(indent, u' ');
      columns = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      line += u' ';
      ++columns;
    }
    line += word;
    columns += wordColumns;
    lineHasWord = true;
    at = end + 1;
  }
  // The last line is always written, so an empty text still prints first on its own line.
  out += ToUtf8(line) + "\n";
}

std::u16string Number(std::uint64_t value) { return FromUtf8(std::to_string(value)); }

std::u16string Plural(std::uint64_t count, const char16_t* one, const char16_t* many) {
  return Number(count) + u" " + (count == 1 ? one : many);
}

// "2026-12-13T08:01:44.310Z" as "2026-12-13 08:01".
std::u16string Minute(const std::u16string& time) {
  // Texts shorter than 16 characters, such as an empty time, are shown unchanged.
  if (time.size() < 16) return time;
  std::u16string shown = time.substr(0, 16);
  shown[10] = u' ';
  return shown;
}

// With 23 machines this names the first 20 and adds "and 3 more"; the list keeps the order of
// machines.
std::u16string Names(const Report& report, const std::vector<std::uint32_t>& machines) {
  std::u16string names;
  for (std::size_t i = 0; i < machines.size() && i < kNamesShown; ++i)
    names += (i ? u", " : u"") + report.Machines[machines[i]].Computer;
  if (machines.size() > kNamesShown) names += u" and " + Number(machines.size() - kNamesShown) + u" more";
  return names;
}

std::u16string RowTitle(const ReportRow& row) {
  // An empty id, name or group shows as "-", while an absent group shows as "(no group)", so the
  // two cases differ.
  const auto shown = [](const std::u16string& text) { return text.empty() ? std::u16string(u"-") : text; };
  return (row.HasGroup ? shown(row.Group) : std::u16string(u"(no group)")) + u" / " + shown(row.Id) + u" / " +
         shown(row.Name);
}

void MachineLines(std::string& out, const Report& report) {
  out += "\nMachines (Ran: rows run, Fail: of them failed, NRun: listed but not run, NOff: not offered)\n";
  out += ToUtf8(Fitted(u"Computer", 15) + u" " + Fitted(u"Outcome", 18) + u" " + Fitted(u"Exit", 5, true) + u" " +
                Fitted(u"Windows", 20) + u" " + Fitted(u"Ended (UTC)", 16) + u"  Ran Fail NRun NOff") +
         "\n";
  for (const ReportMachine& m : report.Machines) {
    std::u16string line = Fitted(m.Computer, 15) + u" " + Fitted(m.Outcome, 18) + u" " +
                          Fitted(Number(m.ExitCode), 5, true) + u" " +
                          Fitted(m.WindowsVersion + u" " + m.Architecture, 20) + u" " + Fitted(Minute(m.Ended), 16);
    // Each count takes a 4-column field after one blank, lining up under " Ran Fail NRun NOff" in
    // the heading.
    for (const std::uint32_t count : {m.Ran, m.Failed, m.NotRun, m.NotOffered}) line += u" " + Fitted(Number(count), 4, true);
    out += ToUtf8(line) + "\n";
  }
  // Only machines that wait for a restart or that were restarted are listed, and the section is
  // left out when there are none.
  std::vector<const ReportMachine*> waiting;
  for (const ReportMachine& m : report.Machines)
    if (m.WaitsForRestart() || m.RestartStarted) waiting.push_back(&m);
  if (waiting.empty()) return;
  out += "\nRestarts\n";
  for (const ReportMachine* m : waiting) {
    std::u16string what;
    if (!m->PendingRestart.empty()) {
      what = u"a restart was pending (";
      for (std::size_t i = 0; i < m->PendingRestart.size(); ++i) what += (i ? u", " : u"") + m->PendingRestart[i];
      what += u")";
      // This clause is added only when the outcome is exactly pending-restart.
      if (m->Outcome == u"pending-restart") what += u", so nothing was started";
    }
    // Parts are joined with "; " only after the first, so a machine that was only restarted reads
    // just "Korvel restarted it".
    if (m->RestartNeeded) what += std::u16string(what.empty() ? u"" : u"; ") + u"needs a restart (an installer ended with 3010)";
    if (m->RestartStarted) what += std::u16string(what.empty() ? u"" : u"; ") + u"Korvel restarted it";
    Wrapped(out, u"  " + m->Computer + u": ", what, 6);
  }
}

void RowLines(std::string& out, const Report& report, const std::vector<RowSummary>& summaries) {
  if (report.Rows.empty()) return;
  out += "\nPackage rows (group / id / name)\n";
  // summaries is read by the same index as report.Rows, so it must have an entry for each row.
  for (std::size_t r = 0; r < report.Rows.size(); ++r) {
    const RowSummary& s = summaries[r];
    Wrapped(out, {}, RowTitle(report.Rows[r]), 2);
    const std::size_t ran = s.Succeeded.size() + s.FailedCount;
    std::u16string counts = u"ran on " + Number(ran) + u": " + Number(s.Succeeded.size()) + u" succeeded, " +
                            Number(s.FailedCount) + u" failed";
    if (s.NotRunCount) counts += u"; not run on " + Number(s.NotRunCount);
    if (s.NotOfferedCount) counts += u"; not offered on " + Number(s.NotOfferedCount);
    if (!s.Missing.empty()) counts += u"; missing on " + Number(s.Missing.size());
    Wrapped(out, u"  ", counts, 4);
    for (const MachineGroup& g : s.Failed) {
      // A failed group may have no exit code, as when a ran record gave none or null.
      const std::u16string code = g.ExitCode ? u"exit code " + Number(*g.ExitCode) : u"no exit code";
      Wrapped(out, u"  failed on " + Number(g.Machines.size()) + u", ",
              code + u" (" + report.Texts[g.Text] + u"): " + Names(report, g.Machines), 6);
    }
    for (const MachineGroup& g : s.NotRun)
      Wrapped(out, u"  not run on " + Number(g.Machines.size()) + u", ",
              report.Texts[g.Text] + u": " + Names(report, g.Machines), 6);
    for (const MachineGroup& g : s.NotOffered)
      Wrapped(out, u"  not offered on " + Number(g.Machines.size()) + u", ",
              report.Texts[g.Text] + u": " + Names(report, g.Machines), 6);
    if (!s.Missing.empty())
      Wrapped(out, u"  missing on " + Number(s.Missing.size()) + u" (a later run elsewhere installed it): ",
              Names(report, s.Missing), 6);
  }
}

}  // namespace

std::string ReportText(const Report& report, const std::vector<RowSummary>& summaries) {
  const ReportTotals t = TotalsOf(report);
  std::string out;
  // Plural picks the word by count: 1 gives "1 machine: " and 3 gives "3 machines: ".
  Wrapped(out, u"Korvel results of " + Plural(t.Machines, u"machine: ", u"machines: "),
          Number(t.Succeeded) + u" succeeded, " + Number(t.Failed) + u" failed, " + Number(t.WaitingForRestart) +
              u" waiting for a restart",
          2);
  std::u16string folders;
  for (std::size_t i = 0; i < report.Folders.size(); ++i) folders += (i ? u", " : u"") + report.Folders[i];
  Wrapped(out, Plural(t.Rows, u"package row", u"package rows") + u", from ",
          Plural(report.FilesFound, u"result file", u"result files") + u" below " + folders + u" (" +
              Number(t.Unread) + u" not read)",
          2);
  if (!report.Machines.empty()) MachineLines(out, report);
  RowLines(out, report, summaries);
  if (!report.Unread.empty()) {
    out += "\nFiles not read\n";
    for (const UnreadFile& file : report.Unread) Wrapped(out, u"  " + file.File + u": ", file.Reason, 6);
  }
  return out;
}
