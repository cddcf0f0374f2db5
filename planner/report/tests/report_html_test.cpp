/*
 * Tests of ReportHtml on a report built by hand rather than read from files, so each expectation
 * knows exactly which machine, row and text it sees. HandMade and HandMadeSummaries supply the
 * report and the per-row summaries that ReportHtml takes side by side. Between, GridLine and
 * GridCells cut pieces out of the page by fixed markup, so the tests pin the exact tags and class
 * names the page writes. The checks cover the document frame, outside references, the script's
 * limits, escaping and character cleanup, the counts, the grid and groups, and the per-row tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "planner/report/report_html.h"
#include "planner/report/tests/fleet_fixture.h"
#include "sysinfo/errors.h"

namespace {

// text is an index into report.Texts; exitCode stays none unless given, as for rows not run or not
// offered.
ReportCell Cell(std::uint32_t row, RowState state, std::optional<std::uint32_t> exitCode = std::nullopt,
                std::uint32_t text = 0) {
  ReportCell cell;
  cell.Row = row;
  cell.State = state;
  cell.ExitCode = exitCode;
  cell.Text = text;
  return cell;
}

// Four rows in three groups (the last without one) and three machines:
//   PC-ALPHA   succeeded: runtime ok, tools ok with 3010, viewer not offered, legacy ok
//   PC-BRAVO   failed 1603: runtime 1603, tools without exit code, viewer not run
//   PC-CHARLIE succeeded, a restart pending: runtime ok, nothing else named
Report HandMade() {
  Report report;
  report.Folders = {u"\\\\srv\\results"};
  report.FilesFound = 4;
  // Each row is {Id, Group, HasGroup, Name}; tools and viewer share the group Tools and stand next
  // to each other, which the group heading test relies on.
  report.Rows = {{u"runtime", u"Runtime", true, u"Runtime 1.2"},
                 {u"tools", u"Tools", true, u"Tool set"},
                 {u"viewer", u"Tools", true, u"Viewer"},
                 {u"legacy", u"", false, u"Legacy"}};
  // By index: 0 Fertig, 1 the 1603 failure, 2 the not-run reason, 3 the not-offered reason, 4 the
  // success needing a reboot, 5 the failure without an exit code.
  report.Texts = {u"Fertig", u"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)", u"not checked",
                  u"os check is false", u"Fertig (Reboot required)", u"file not found"};
  report.Machines.push_back(HandMadeMachine(u"PC-ALPHA", 3010,
                                    {Cell(0, RowState::Succeeded, 0u), Cell(1, RowState::Succeeded, 3010u, 4),
                                     Cell(2, RowState::NotOffered, std::nullopt, 3), Cell(3, RowState::Succeeded, 0u)}));
  // HandMadeMachine sets no restart state, so it is added here: ALPHA needs a restart, CHARLIE has
  // one pending.
  report.Machines.back().RestartNeeded = true;
  report.Machines.push_back(HandMadeMachine(u"PC-BRAVO", 1603,
                                    {Cell(0, RowState::Failed, 1603u, 1), Cell(1, RowState::Failed, std::nullopt, 5),
                                     Cell(2, RowState::NotRun, std::nullopt, 2)}));
  report.Machines.push_back(HandMadeMachine(u"PC-CHARLIE", 0, {Cell(0, RowState::Succeeded, 0u)}));
  report.Machines.back().PendingRestart = {u"RebootPending"};
  // One unread file, so FilesFound 4 is the three machines plus this file.
  report.Unread = {{u"\\\\srv\\results\\broken.json", u"not JSON at byte 17"}};
  return report;
}

// What SummarizeRows makes of HandMade().
std::vector<RowSummary> HandMadeSummaries() {
  // Written out by hand; each MachineGroup is {exit code, text index, machine indexes}, so row 0's
  // failure is 1603 with text 1 on PC-BRAVO.
  std::vector<RowSummary> summaries(4);
  summaries[0].Succeeded = {0, 2};
  summaries[0].Failed = {{1603u, 1, {1}}};
  summaries[0].FailedCount = 1;
  summaries[1].Succeeded = {0};
  summaries[1].Failed = {{std::nullopt, 5, {1}}};
  summaries[1].FailedCount = 1;
  summaries[2].NotRun = {{std::nullopt, 2, {1}}};
  summaries[2].NotRunCount = 1;
  summaries[2].NotOffered = {{std::nullopt, 3, {0}}};
  summaries[2].NotOfferedCount = 1;
  summaries[3].Succeeded = {0};
  // Legacy is missing on PC-BRAVO and PC-CHARLIE, which the not-run table test expects to see
  // listed.
  summaries[3].Missing = {1, 2};
  return summaries;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes after each match, so overlapping occurrences count once: Count("aaa", "aa")
  // is 1.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The text between the first begin after from and the next end (empty when either is missing).
std::string Between(const std::string& text, const std::string& begin, const std::string& end,
                    std::size_t from = 0) {
  const std::size_t start = text.find(begin, from);
  if (start == std::string::npos) return {};
  const std::size_t stop = text.find(end, start + begin.size());
  if (stop == std::string::npos) return {};
  return text.substr(start + begin.size(), stop - start - begin.size());
}

// The grid's row of a computer without its end tags: "<div class=cv><table><tr><th><a ...>NAME</a><td...".
std::string GridLine(const std::string& page, const std::string& computer) {
  const std::string body = Between(page, "<div class=gb>", "</div></div>\n");
  // A computer's name is the text of a link in its grid row, so ">NAME</a>" finds it, and the row
  // starts at the last "<div" before it.
  const std::size_t name = body.find(">" + computer + "</a>");
  if (name == std::string::npos) return {};
  const std::size_t start = body.rfind("<div", name);
  // Without a later "</table>", the npos difference is clipped by substr to the end of body.
  return body.substr(start, body.find("</table>", name) - start);
}

// The grid cells of a line, each as the text from its "<td" up to the next.
std::vector<std::string> GridCells(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t at = line.find("<td"); at != std::string::npos;) {
    const std::size_t next = line.find("<td", at + 3);
    // The last cell runs to the end of the line.
    cells.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return cells;
}

TEST(ReportHtml, IsOneDocumentThatNamesItsEncodingAndIE11Mode) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  // rfind at position 0 checks that the page starts with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"), std::string::npos);
  EXPECT_EQ(Count(page, "<html"), 1u);
  EXPECT_EQ(Count(page, "<script>"), 1u);
  EXPECT_EQ(Count(page, "</script>"), 1u);
  // The last eight characters are "</html>" and its newline, so nothing follows the document.
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

TEST(ReportHtml, RefersToNothingOutsideItself) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  for (const char* banned : {"src=", "url(", "@import", "http:", "https:", "ftp:", "file:", "://", "<link", "<img",
                             "<iframe", "<object", "<embed", "<base", "<svg", "@font-face", "import("}) {
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  }
  std::size_t anchors = 0;
  for (std::size_t at = page.find("href="); at != std::string::npos; at = page.find("href=", at + 5)) {
    ++anchors;
    // Every href must be a fragment link within the page.
    EXPECT_EQ(page.compare(at, 7, "href=\"#"), 0) << page.substr(at, 40);
  }
  EXPECT_GT(anchors, 0u);  // the computer names link to their rows in the machines table
}

// Internet Explorer 11 runs ES5 only: none of the later forms may slip into the page's script.
TEST(ReportHtml, ScriptKeepsToWhatInternetExplorer11Runs) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  const std::string script = Between(page, "<script>", "</script>");
  ASSERT_FALSE(script.empty());
  // Besides syntax and methods beyond ES5 and Internet Explorer 11, the list bars HTML-writing
  // calls and eval from the script.
  for (const char* later : {"=>", "let ", "const ", "`", ".includes(", ".forEach(", "class ", "...", ".classList",
                            "Object.assign", "Array.from", ".closest(", ".append(", ".remove()", "innerHTML",
                            "outerHTML", "insertAdjacentHTML", "document.write", "eval("}) {
    EXPECT_EQ(script.find(later), std::string::npos) << later;
  }
  const std::string style = Between(page, "<style>", "</style>");
  // The style sheet likewise may not use custom properties or grid layout.
  for (const char* later : {"var(--", "display:grid", "display:contents"}) {
    EXPECT_EQ(style.find(later), std::string::npos) << later;
  }
}

// Every text a result file brings is escaped where it is written: each place gets a hostile text
// that names it, and the page must hold it escaped (at least once) and never raw.
TEST(ReportHtml, EscapesTextsFromResultFilesInEveryPlace) {
  using Set = std::function<void(Report&, const std::u16string&)>;
  const struct {
    const char* place;
    Set set;
  } places[] = {
      {"computer", [](Report& r, const std::u16string& t) { r.Machines[1].Computer = t; }},
      {"group", [](Report& r, const std::u16string& t) { r.Rows[1].Group = r.Rows[2].Group = t; }},
      {"name", [](Report& r, const std::u16string& t) { r.Rows[0].Name = t; }},
      {"id", [](Report& r, const std::u16string& t) { r.Rows[0].Id = t; }},
      {"unnamed-id", [](Report& r, const std::u16string& t) { r.Rows[3].Id = t, r.Rows[3].Name.clear(); }},
      {"result", [](Report& r, const std::u16string& t) { r.Texts[1] = t; }},
      {"reason", [](Report& r, const std::u16string& t) { r.Texts[3] = t; }},
      {"file", [](Report& r, const std::u16string& t) { r.Machines[0].File = t; }},
      {"version", [](Report& r, const std::u16string& t) { r.Machines[0].WindowsVersion = t; }},
      {"architecture", [](Report& r, const std::u16string& t) { r.Machines[0].Architecture = t; }},
      {"outcome", [](Report& r, const std::u16string& t) { r.Machines[0].Outcome = t; }},
      {"ended", [](Report& r, const std::u16string& t) { r.Machines[0].Ended = t; }},
      {"pending", [](Report& r, const std::u16string& t) { r.Machines[2].PendingRestart = {t}; }},
      {"folder", [](Report& r, const std::u16string& t) { r.Folders = {t}; }},
      {"unread-file", [](Report& r, const std::u16string& t) { r.Unread[0].File = t; }},
      {"unread-reason", [](Report& r, const std::u16string& t) { r.Unread[0].Reason = t; }},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.place);
    const std::string name = place.place;
    // The hostile text holds markup, both quote kinds, an attribute and an already escaped &amp;,
    // so every escape is exercised; the place's name inside alert() tells which setter leaked.
    const std::u16string hostile = u"<script>alert(\"" + std::u16string(name.begin(), name.end()) +
                                   u"\")</script>'\"onmouseover=x &amp; <b>";
    Report report = HandMade();
    place.set(report, hostile);
    const std::string page = ReportHtml(report, HandMadeSummaries());
    // Expected: < > " ' & become &lt; &gt; &quot; &#39; &amp;, and the existing &amp; is escaped
    // again to &amp;amp;.
    EXPECT_NE(page.find("&lt;script&gt;alert(&quot;" + name + "&quot;)&lt;/script&gt;&#39;&quot;onmouseover=x "
                        "&amp;amp; &lt;b&gt;"),
              std::string::npos);
    // No raw piece of the hostile text may survive anywhere, and the page keeps only its own
    // single <script>.
    EXPECT_EQ(page.find("alert(\""), std::string::npos);
    EXPECT_EQ(page.find("\"onmouseover"), std::string::npos);
    EXPECT_EQ(page.find("'\""), std::string::npos);
    EXPECT_EQ(page.find(" &amp; "), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(Count(page, "<script"), 1u);
  }
}

TEST(ReportHtml, ControlCharactersAndBrokenSurrogatesBecomeReplacementCharacters) {
  Report report = HandMade();
  // The name holds a NUL, a 0x01 control character, an unpaired high surrogate, then X and a valid
  // surrogate pair.
  report.Machines[0].Computer = std::u16string(u"PC") + u'\0' + u"\x01" + u"\xD800" + u"X\xD83D\xDE00";
  const std::string page = ReportHtml(report, HandMadeSummaries());
  // Each of the three bad units becomes one U+FFFD (EF BF BD), and the valid pair becomes a single
  // four-byte UTF-8 sequence.
  EXPECT_NE(page.find(">PC\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDX\xF0\x9F\x98\x80</a>"), std::string::npos);
  EXPECT_EQ(page.find('\0'), std::string::npos);
}

TEST(ReportHtml, SummaryCountsTheMachinesRowsAndUnreadFiles) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  const struct {
    const char* id;
    const char* count;
  } counts[] = {{"tm", "3"}, {"ts", "2"}, {"tf", "1"}, {"tw", "2"}, {"tr", "4"}, {"tu", "1"}};
  for (const auto& c : counts) {
    const std::string element = Between(page, std::string("<b id=") + c.id, "</b>");
    // Between stops at "</b>" but keeps the rest of the opening tag, so the count is what follows
    // its '>'.
    EXPECT_EQ(element.substr(element.find('>') + 1), c.count) << c.id;
  }
  EXPECT_NE(page.find("<title>Korvel report: 3 machines</title>"), std::string::npos);
}

TEST(ReportHtml, GridCellsCarryTheirStateAsClassAndText) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  // The cells as written: a check mark for success; class r with a circular arrow for the 3010
  // success; class o with "/" for not offered; class f with the exit code, or "err" without one;
  // class n with a dash for not run; and an empty class a cell where the machine has no cell for
  // the row.
  const struct {
    const char* computer;
    std::size_t row;
    const char* cell;  // as written
  } cells[] = {
      {"PC-ALPHA", 0, "<td>\u2713"},
      {"PC-ALPHA", 1, "<td class=r>\u21BB"},
      {"PC-ALPHA", 2, "<td class=o>/"},
      {"PC-ALPHA", 3, "<td>\u2713"},
      {"PC-BRAVO", 0, "<td class=f>1603"},
      {"PC-BRAVO", 1, "<td class=f>err"},
      {"PC-BRAVO", 2, "<td class=n>\u2013"},
      {"PC-BRAVO", 3, "<td class=a>"},
      {"PC-CHARLIE", 0, "<td>\u2713"},
      {"PC-CHARLIE", 1, "<td class=a>"},
      {"PC-CHARLIE", 3, "<td class=a>"},
  };
  for (const auto& c : cells) {
    const std::vector<std::string> line = GridCells(GridLine(page, c.computer));
    // Every grid line has one cell per row, four in all, even where the machine names a row
    // nowhere.
    ASSERT_EQ(line.size(), 4u) << c.computer;
    EXPECT_EQ(line[c.row], c.cell) << c.computer << " row " << c.row;
  }
  // The machines' rows link to their rows in the machines table, which say their outcome.
  const struct {
    const char* computer;
    const char* row;
  } outcomes[] = {{"PC-ALPHA", "m0 data-o=sw"}, {"PC-BRAVO", "m1 data-o=f"}, {"PC-CHARLIE", "m2 data-o=sw"}};
  for (const auto& o : outcomes) {
    // The first two characters, "m0" to "m2", are the anchor id the grid links to.
    const std::string id = std::string(o.row).substr(0, 2);
    // Each grid line starts with a link to its machine's row in the machines table, and that row
    // carries the id and a data-o value: sw for the two succeeded runs, f for the failed one.
    EXPECT_EQ(GridLine(page, o.computer).rfind("<div class=cv><table><tr><th><a href=\"#" + id + "\">", 0), 0u)
        << o.computer;
    EXPECT_NE(page.find(std::string("<div class=cv id=") + o.row + "><table><tr><td>" + o.computer + "<td>"),
              std::string::npos)
        << o.computer;
  }
}

TEST(ReportHtml, GroupHeadingsSpanTheirColumnsAndTheGroupFilterListsThem) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  // One column for the names, then one column spanning all four rows.
  EXPECT_NE(page.find("<colgroup><col class=c0><col id=gc span=4></colgroup>"), std::string::npos);
  const std::string head = Between(page, "<tr class=rg>", "</tr>");
  // Adjacent rows of one group share a heading: Tools spans tools and viewer, and the ungrouped
  // legacy row is headed "(no group)".
  EXPECT_NE(head.find("<th class=gh colspan=1 title=\"Runtime\">Runtime</th>"
                      "<th class=gh colspan=2 title=\"Tools\">Tools</th>"
                      "<th class=gh colspan=1 title=\"(no group)\">(no group)</th>"),
            std::string::npos);
  // The filter offers an empty value for all groups, then one option per group, numbered in
  // heading order.
  EXPECT_EQ(Between(page, "<select id=fg>", "</select>"),
            "<option value=\"\">all groups</option><option value=\"0\">Runtime</option>"
            "<option value=\"1\">Tools</option><option value=\"2\">(no group)</option>");
  EXPECT_EQ(Count(Between(page, "<select id=fo>", "</select>"), "<option"), 4u);
  // A failed row's heading links to its table; the others link nowhere.
  const std::string names = Between(page, "<tr class=rn>", "</tr>");
  // Rows 0 and 1 have failures in the summaries and link to their blocks p0 and p1; viewer and
  // legacy have none.
  EXPECT_NE(names.find("<a href=\"#p0\">Runtime 1.2</a>"), std::string::npos);
  EXPECT_NE(names.find("<a href=\"#p1\">Tool set</a>"), std::string::npos);
  EXPECT_EQ(names.find("#p2"), std::string::npos);
  EXPECT_EQ(names.find("#p3"), std::string::npos);
}

TEST(ReportHtml, MachinesTableSaysWhatEachRunDid) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  // Expected lines: the exit code carries class s, r or f for 0, 3010 and 1603. Ended appears
  // without the T, the milliseconds and the Z. Next come the Ran, Failed, Not run and Not offered
  // counts from HandMadeMachine. The Restart column reads "needed", "pending:" with the list, or
  // stays empty.
  const struct {
    const char* computer;
    const char* line;
  } lines[] = {
      {"PC-ALPHA", "<td>PC-ALPHA<td>run<td class=\"nu r\">3010<td class=nw>6.1.7601.17514 x64<td class=nw>2026-12-13 08:01:44"
                   "<td class=nu>3<td class=nu>0<td class=nu>0<td class=nu>1<td>needed"
                   "<td><code>\\\\srv\\results\\PC-ALPHA.json</code>"},
      {"PC-BRAVO", "<td>PC-BRAVO<td>run<td class=\"nu f\">1603<td class=nw>6.1.7601.17514 x64<td class=nw>2026-12-13 08:01:44"
                   "<td class=nu>2<td class=nu>2<td class=nu>1<td class=nu>0<td>"
                   "<td><code>\\\\srv\\results\\PC-BRAVO.json</code>"},
      {"PC-CHARLIE", "<td>PC-CHARLIE<td>run<td class=\"nu s\">0<td class=nw>6.1.7601.17514 x64<td class=nw>2026-12-13 08:01:44"
                     "<td class=nu>1<td class=nu>0<td class=nu>0<td class=nu>0<td>pending: RebootPending"
                     "<td><code>\\\\srv\\results\\PC-CHARLIE.json</code>"},
  };
  const std::string table = Between(page, "<div id=mt>", "</div></div>\n");
  for (const auto& l : lines) EXPECT_NE(table.find(l.line), std::string::npos) << l.computer;
  EXPECT_EQ(Between(table, "<table class=mh><thead>", "</thead>"),
            "<tr><th>Computer<th>Outcome<th>Exit code<th>Windows<th>Ended (UTC)<th class=nu>Ran<th class=nu>Failed"
            "<th class=nu>Not run<th class=nu>Not offered<th>Restart<th>Result file</tr>");
  // One div per machine, each with its own id.
  EXPECT_EQ(Count(table, "<div class=cv id=m"), 3u);
}

TEST(ReportHtml, FailedRowsListTheirExitCodesTextsAndMachines) {
  Report report = HandMade();
  std::vector<RowSummary> summaries = HandMadeSummaries();
  // PC-DELTA's cell holds 1618 with text 0, but the summaries put it in the 1603 group. The block
  // follows the summaries, not the cells.
  report.Machines.push_back(HandMadeMachine(u"PC-DELTA", 1603, {Cell(0, RowState::Failed, 1618u, 0)}));
  summaries[0].Failed = {{1603u, 1, {1, 3}}, {1618u, 0, {2}}};
  summaries[0].FailedCount = 3;
  summaries[0].Succeeded = {0};
  const std::string page = ReportHtml(report, summaries);
  const std::string block = Between(page, "<div class=pk id=p0>", "</div>");
  // "3 of 4" is FailedCount over the machine count, which is four with PC-DELTA.
  EXPECT_NE(block.find("<h3>Runtime / Runtime 1.2 <small class=id>runtime</small> <small>failed on 3 of 4 machines"),
            std::string::npos);
  const std::size_t first = block.find("<tr><td class=\"nu f\">1603<td>Fehlgeschlagen. Fehlercode: 1603 (0x00000643)"
                                       "<td class=nu>2<td class=ml>PC-BRAVO, PC-DELTA</tr>\n");
  const std::size_t second = block.find("<tr><td class=\"nu f\">1618<td>Fertig<td class=nu>1<td class=ml>PC-CHARLIE</tr>\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  // The 1603 group, given first in the summaries, appears first.
  EXPECT_LT(first, second);
  EXPECT_NE(Between(page, "<div class=pk id=p1>", "</div>").find("<td class=\"nu f\">err<td>file not found"),
            std::string::npos);
  // Rows without failures get no block.
  EXPECT_EQ(page.find("id=p2>"), std::string::npos);
  EXPECT_EQ(page.find("id=p3>"), std::string::npos);
}

TEST(ReportHtml, NotRunNotOfferedAndMissingRowsStandWithTheirReasons) {
  const std::string page = ReportHtml(HandMade(), HandMadeSummaries());
  const std::string table = Between(page, "<table id=ot>", "</table>");
  EXPECT_EQ(Count(table, "<tbody class=pk>"), 2u);  // viewer and legacy
  EXPECT_NE(table.find("<td class=n>&ndash; not run<td>not checked<td class=nu>1<td class=ml>PC-BRAVO</tr>\n"),
            std::string::npos);
  EXPECT_NE(table.find("<td class=o>/ not offered<td>os check is false<td class=nu>1<td class=ml>PC-ALPHA</tr>\n"),
            std::string::npos);
  // Legacy's missing line names the row by its name, then its id, followed by the two machines
  // from its Missing list.
  EXPECT_NE(table.find("<tr><td>Legacy <small class=id>legacy</small><td class=ms>missing"), std::string::npos);
  EXPECT_NE(table.find("<td class=nu>2<td class=ml>PC-BRAVO, PC-CHARLIE</tr>\n"), std::string::npos);
  const std::string unread = Between(page, "<table id=ut>", "</table>");
  EXPECT_NE(unread.find("<tr><td><code>\\\\srv\\results\\broken.json</code><td>not JSON at byte 17</tr>\n"),
            std::string::npos);
}

TEST(ReportHtml, EmptyReportIsAPageThatSaysSo) {
  const Report empty;
  const std::string page = ReportHtml(empty, {});
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  // Before the script, the empty page has no table at all, only its notes.
  EXPECT_EQ(page.substr(0, page.find("<script>")).find("<table"), std::string::npos);
  for (const char* note : {"No machine and package row to show.", "No result file was read.", "No package row failed.",
                           "Every row named by a run was run.", "Every file was read."}) {
    EXPECT_NE(page.find(note), std::string::npos) << note;
  }
  EXPECT_NE(page.find("<b id=tm>0</b> machines"), std::string::npos);
  // With no rows there are no groups, so the filter keeps only its all-groups option.
  EXPECT_EQ(Between(page, "<select id=fg>", "</select>"), "<option value=\"\">all groups</option>");
  EXPECT_EQ(Count(page, "<script>"), 1u);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

}  // namespace
