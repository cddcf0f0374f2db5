/*
 * Renders a Report and its per-row summaries as one self-contained HTML page. The page holds an
 * inline style sheet, the totals, filter controls, a grid of machines against package rows and a
 * machines table. Sections follow for failed rows, for rows not run, not offered or missing, and
 * for unread files, then an inline script. ReportHtml calls each writer in page order, all
 * appending to one string. GroupRuns is computed once and shared by the group filter's options and
 * the grid's group headings, so option value g and the script's spans index the same runs. The
 * ids, classes and data attributes written here are the ones the script looks up.
 */
#include "planner/report/report_html.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "sysinfo/errors.h"

namespace {

// The page's look. In the grid a cell without a class succeeded; the others are one letter:
// r succeeded and needs a restart, f failed, n not run, o not offered, a absent. Each machine's
// row is a table of its own in a block that the browser styles and lays out only when it scrolls
// into view (content-visibility: a table itself cannot be contained), and every optional end tag
// is left out: a fleet of 2,000 machines by 200 rows makes 400,000 cells. The header is a table above them with the same column widths: its
// cols count the cells' padding and border, which the rows' cells add to their widths.
constexpr char kStyle[] = R"css(<style>
body{font:13px/1.4 "Segoe UI",Arial,sans-serif;color:#111;background:#fff;margin:12px 16px}
h1{font-size:20px;margin:0 0 4px}
h2{font-size:16px;margin:22px 0 6px;padding-bottom:2px;border-bottom:1px solid #bbb}
h3{font-size:14px;margin:14px 0 4px}
small,.id{color:#555;font-weight:normal}
a{color:#034ea2}
table{border-collapse:collapse}
th,td{border:1px solid #c4c4c4;padding:2px 6px;text-align:left;vertical-align:top}
thead th{background:#ececec}
td.nu{text-align:right}
td.nu,td.nw,#ot td.n,#ot td.o,#ot td.ms{white-space:nowrap}
.sm b{font-size:15px}
.sm .fa{color:#a11}
.nv a{margin-right:12px}
.fl{margin:10px 0;padding:6px 8px;background:#f3f3f3;border:1px solid #ddd}
.fl label{margin-right:14px;white-space:nowrap}
.fl select,.fl input{font:inherit}
.lg span{display:inline-block;margin:0 12px 4px 0;white-space:nowrap}
.lg i{display:inline-block;width:38px;height:18px;line-height:18px;margin-right:4px;text-align:center;font-style:normal;border:1px solid #ccc}
.s,#g .gb td{background:#5fb760;color:#062e06}
.r,#g .gb td.r{background:#f0b73a;color:#3b2600}
.f,#g .gb td.f{background:#d43f3a;color:#fff;font-weight:bold}
.n,#g .gb td.n{background:#a3a3a3;color:#111}
.o,#g .gb td.o{background-color:#f2f2f2;background-image:repeating-linear-gradient(45deg,#dcdcdc 0,#dcdcdc 2px,#f7f7f7 2px,#f7f7f7 7px);color:#666}
#g .gb td.a{background:none}
.cv{content-visibility:auto;contain-intrinsic-size:auto 20px}
.gw{overflow:auto;max-height:80vh;border:1px solid #999;margin-top:6px}
#g table{table-layout:fixed;border-collapse:separate;border-spacing:0;width:1px}
#g td,#g th{border:0;border-right:1px solid #fff;border-bottom:1px solid #fff;padding:0;overflow:hidden;white-space:nowrap;text-overflow:ellipsis}
#g td{width:38px}
#g .gb th{width:182px}
#g col{width:39px}
#g col.c0{width:195px}
#g td{height:19px;text-align:center;font-size:11px}
#g th{background:#e6e6e6;font-size:12px}
#g .gb th{position:-webkit-sticky;position:sticky;left:0;z-index:1;background:#f1f1f1;padding:0 6px;font-weight:normal;font-size:13px;border-right:1px solid #bbb}
#g .hd{position:-webkit-sticky;position:sticky;top:0;z-index:2}
#g .rg th{height:22px;padding:0 4px;border-left:1px solid #999}
#g .rn th{height:130px;vertical-align:bottom;font-weight:normal}
#g .rn div{writing-mode:tb-rl;writing-mode:vertical-rl;-webkit-transform:rotate(180deg);transform:rotate(180deg);max-height:126px;margin:0 auto;padding:2px 0;overflow:hidden;text-overflow:ellipsis}
#g th.cn{position:-webkit-sticky;position:sticky;left:0;z-index:3;vertical-align:bottom;cursor:pointer;padding:0 6px}
#g .gb tr:hover th{background:#ffe98f}
#mt table{table-layout:fixed;width:100%}
#mt th{cursor:pointer}
#mt td{border-top:0;word-wrap:break-word;overflow-wrap:break-word}
#mt th.nu{text-align:right}
#mt .cv{contain-intrinsic-size:auto 24px}
#mt td.nw{overflow:hidden;text-overflow:ellipsis}
#mt tr>:nth-child(1){width:14%}
#mt tr>:nth-child(2){width:7%}
#mt tr>:nth-child(3){width:6%}
#mt tr>:nth-child(4){width:13%}
#mt tr>:nth-child(5){width:13%}
#mt tr>:nth-child(6),#mt tr>:nth-child(7),#mt tr>:nth-child(8),#mt tr>:nth-child(9){width:5%}
#mt tr>:nth-child(10){width:9%}
#mt tr>:nth-child(11){width:18%}
th.up:after{content:" \25B2"}
th.dn:after{content:" \25BC"}
.ml{max-width:60em}
td code{word-break:break-all}
.no{color:#555;font-style:italic}
@media print{
.fl,.nv{display:none}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact;color-adjust:exact}
body{margin:0;font-size:11px}
.gw{overflow:visible;max-height:none;border:0}
#g .hd,#g th,#g .gb th{position:static}
.cv{content-visibility:visible}
#g .rn th{height:110px}
a{color:inherit;text-decoration:none}
h2{page-break-after:avoid}
tr,.cv{page-break-inside:avoid}
}
</style>
)css";

// The page's behaviour: filters, sorting and the grid's tooltips. It reads the document (class
// names, data-o, textContent) and changes styles and attributes only; it never writes markup.
// ES5 only, for Internet Explorer 11.
constexpr char kScript[] = R"js(<script>
(function(){
"use strict";
var d=document;
function el(id){return d.getElementById(id);}
function text(e){return e.textContent||"";}
function low(s){return s.toLowerCase();}
function list(c){var a=[],i;for(i=0;i<c.length;i++){a.push(c[i]);}return a;}
var grid=el("g"),mt=el("mt"),outcome=el("fo"),group=el("fg"),search=el("fs"),shown=el("sh"),groupStyle=el("gs");
var head=grid?grid.querySelector(".hd"):null,body=grid?grid.querySelector(".gb"):null;
var mbody=mt?mt.querySelector(".mb"):null,machines=[],packages=[],i;
// A machine is its row in the grid and its row in the machines table (each a block holding a
// table), in the same order.
function first(e,tag){return e.getElementsByTagName(tag)[0];}
var gridRows=body?list(body.children):[],tableRows=mbody?list(mbody.children):[];
for(i=0;i<tableRows.length;i++){
  machines.push({g:gridRows[i]||null,m:tableRows[i],o:tableRows[i].getAttribute("data-o")||"",
    n:low(text(first(tableRows[i],"td"))),on:true});
}
var blocks=d.querySelectorAll(".pk");
for(i=0;i<blocks.length;i++){packages.push({e:blocks[i],t:low(text(blocks[i])),on:true});}
function show(e,on){if(e){e.style.display=on?"":"none";}}
function apply(){
  var o=outcome.value,t=low(search.value),n=0,i,m,p,on;
  for(i=0;i<machines.length;i++){
    m=machines[i];
    on=(!o||m.o.indexOf(o)>=0)&&(!t||m.n.indexOf(t)>=0);
    if(on!==m.on){m.on=on;show(m.g,on);show(m.m,on);}
    if(on){n++;}
  }
  for(i=0;i<packages.length;i++){
    p=packages[i];
    on=!t||p.t.indexOf(t)>=0;
    if(on!==p.on){p.on=on;show(p.e,on);}
  }
  shown.textContent=String(n);
}
// The group filter writes one style rule: every column cell is hidden, the chosen group's
// columns (a run of neighbours, found from the group headings' spans) are shown again; the
// header's col spans as many columns, and the rows' blocks take the header's width.
var spans=[];
if(head){
  var heads=head.rows[0].cells,start=0,k;
  for(i=1;i<heads.length;i++){k=heads[i].colSpan||1;spans.push([start,start+k-1]);start+=k;}
}
var columns=el("gc"),all=columns?columns.span:0;
function applyGroup(){
  var v=group.value,css="",s=null;
  if(v!==""){
    s=spans[+v]||null;
    if(s){
      css="#g .gb td,#g .rn th,#g .rg th.gh{display:none}"+
        "#g .gb td:nth-child(n+"+(s[0]+2)+"):nth-child(-n+"+(s[1]+2)+"),"+
        "#g .rn th:nth-child(n+"+(s[0]+1)+"):nth-child(-n+"+(s[1]+1)+"),"+
        "#g .rg th:nth-child("+(+v+2)+"){display:table-cell}";
    }
  }
  if(!head){return;}
  columns.span=s?s[1]-s[0]+1:all;
  groupStyle.textContent=css;
  groupStyle.textContent=css+"#g .cv{width:"+head.offsetWidth+"px}";
}
// Sorting: each cell's text is a key in which every run of digits is padded to ten places, so
// numbers, versions and times sort as such; ties keep the order the rows had.
function key(cell){
  return low(text(cell)).replace(/\d+/g,function(x){return x.length<10?("0000000000"+x).slice(-10):x;});
}
function sorter(parent,items,cellOf,th,ths){
  var rows=[],down=th.className.indexOf("up")>=0,i;
  for(i=0;i<items.length;i++){rows.push({r:items[i],k:key(cellOf(items[i])),i:i});}
  rows.sort(function(a,b){
    if(a.k!==b.k){return (a.k<b.k?-1:1)*(down?-1:1);}
    return a.i-b.i;
  });
  for(i=0;i<ths.length;i++){ths[i].className=ths[i].className.replace(/ ?\b(up|dn)\b/g,"");}
  th.className+=(th.className?" ":"")+(down?"dn":"up");
  var f=d.createDocumentFragment();
  for(i=0;i<rows.length;i++){f.appendChild(rows[i].r);}
  parent.appendChild(f);
}
if(mt){
  var th=first(mt,"tr").cells;
  for(i=0;i<th.length;i++){
    (function(c){th[c].addEventListener("click",function(){
      sorter(mbody,mbody.children,function(r){return r.getElementsByTagName("td")[c];},th[c],th);
    });})(i);
  }
}
if(head){
  var cn=head.rows[0].cells[0];
  cn.addEventListener("click",function(){
    sorter(body,body.children,function(r){return first(r,"th");},cn,[cn]);
  });
  // The grid's cells carry no names: a tooltip is made from the headings when first pointed at.
  var names=head.rows[1].cells,words={"":"succeeded",r:"succeeded, needs a restart (3010)",
    f:"failed",n:"not run",o:"not offered",a:"not in this run"};
  body.addEventListener("mouseover",function(ev){
    var c=ev.target;
    if(c.tagName!=="TD"||c.title){return;}
    var h=names[c.cellIndex-1],g=c.parentNode.cells[0];
    if(!h){return;}
    var w=words[c.className]||"",x=text(c);
    if(c.className==="f"){w+=x==="err"?", no exit code":", exit code "+x;}
    c.title=text(g)+"\n"+(h.getAttribute("data-g")||"")+text(h)+" ("+(h.getAttribute("data-i")||"")+")\n"+w;
  });
}
if(outcome){
  outcome.addEventListener("change",apply);
  group.addEventListener("change",applyGroup);
  search.addEventListener("input",apply);
  search.addEventListener("keyup",apply);
  el("fl").style.display="";
}
})();
</script>
)js";

// Appends text escaped for HTML, in element content and in quoted attribute values alike, as
// UTF-8. Control characters other than tab and line breaks, and halves of surrogate pairs,
// become U+FFFD.
void Escaped(std::string& out, std::u16string_view text) {
  // Text is walked by UTF-16 unit; a high surrogate followed by a low one is combined and the
  // index skips the low half, e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F) {
      c = 0xFFFD;
    }
    // Both quote kinds become entities along with &, < and >, so the same escaped text fits
    // element content and a double-quoted attribute alike.
    switch (c) {
      case U'&': out += "&amp;"; continue;
      case U'<': out += "&lt;"; continue;
      case U'>': out += "&gt;"; continue;
      case U'"': out += "&quot;"; continue;
      case U'\'': out += "&#39;"; continue;
      default: break;
    }
    AppendUtf8(out, c);
  }
}

void Number(std::string& out, std::uint64_t value) { out += std::to_string(value); }

// The letters of data-o: s succeeded or f failed, and w when the machine waits for a restart.
std::string OutcomeLetters(const ReportMachine& machine) {
  // The outcome filter matches data-o with indexOf, so a failed machine waiting for a restart
  // ("fw") is shown under both the failed and the waiting options.
  std::string letters = machine.RunSucceeded() ? "s" : "f";
  if (machine.WaitsForRestart()) letters += 'w';
  return letters;
}

// "2026-12-13T08:01:44.310Z" as "2026-12-13 08:01:44"; any other text as it is.
std::u16string ShortTime(const std::u16string& time) {
  // Only the shape is checked, a T at index 10: the first 10 characters and the 8 after the T are
  // kept, dropping fractions and zone.
  if (time.size() >= 19 && time[10] == u'T') return time.substr(0, 10) + u" " + time.substr(11, 8);
  return time;
}

// A row without a name is shown by its id.
const std::u16string& RowName(const ReportRow& row) { return row.Name.empty() ? row.Id : row.Name; }

// "Group / Name", or the name alone for a row without a group.
void RowTitle(std::string& out, const ReportRow& row) {
  // The group and its separator are written only when the row has a group, so a row without one
  // shows its name alone.
  if (row.HasGroup) {
    Escaped(out, row.Group);
    out += " / ";
  }
  Escaped(out, RowName(row));
}

// Rows without a group share one label, so their runs all read "(no group)" in the filter and the
// grid.
void GroupLabel(std::string& out, const ReportRow& row) {
  if (row.HasGroup) {
    Escaped(out, row.Group);
  } else {
    out += "(no group)";
  }
}

// Rows of one group header stand next to each other (the report orders rows by group).
struct GroupRun {
  std::size_t First = 0, Count = 0;
};

// A run grows while the row matches the run's first row in HasGroup and Group; a group that
// returns after another starts a new run. For groups A, A, B, A the runs are {0,2}, {2,1}, {3,1}.
std::vector<GroupRun> GroupRuns(const Report& report) {
  std::vector<GroupRun> runs;
  for (std::size_t r = 0; r < report.Rows.size(); ++r) {
    const ReportRow& row = report.Rows[r];
    if (!runs.empty()) {
      const ReportRow& previous = report.Rows[runs.back().First];
      if (previous.HasGroup == row.HasGroup && previous.Group == row.Group) {
        ++runs.back().Count;
        continue;
      }
    }
    runs.push_back({r, 1});
  }
  return runs;
}

void Summary(std::string& out, const Report& report) {
  // Each count is a bold element with an id; the class is added only when the count is non-zero,
  // so no failures and no unread files stay unhighlighted.
  const ReportTotals totals = TotalsOf(report);
  const auto count = [&](const char* id, std::uint32_t value, const char* word, const char* cls = nullptr) {
    out += "<b id=";
    out += id;
    if (cls != nullptr && value != 0) {
      out += " class=";
      out += cls;
    }
    out += '>';
    Number(out, value);
    out += "</b> ";
    out += word;
  };
  out += "<p class=sm>";
  count("tm", totals.Machines, totals.Machines == 1 ? "machine" : "machines");
  out += ": ";
  count("ts", totals.Succeeded, "succeeded");
  out += ", ";
  count("tf", totals.Failed, "failed", "fa");
  out += ", ";
  count("tw", totals.WaitingForRestart, "waiting for a restart");
  out += " &middot; ";
  count("tr", totals.Rows, totals.Rows == 1 ? "package row" : "package rows");
  out += " &middot; ";
  count("tu", totals.Unread, totals.Unread == 1 ? "file not read" : "files not read", "fa");
  out += "</p>\n<p><small>";
  // FilesFound counts every file found, read or not, so it can exceed the machine count.
  Number(out, report.FilesFound);
  out += report.FilesFound == 1 ? " result file" : " result files";
  out += " found below ";
  for (std::size_t i = 0; i < report.Folders.size(); ++i) {
    if (i != 0) out += ", ";
    out += "<code>";
    Escaped(out, report.Folders[i]);
    out += "</code>";
  }
  out += "</small></p>\n";
}

// The select's option value g is the index of a group run; the script's applyGroup looks it up in
// spans, built from the grid's group headings in the same order.
void Filters(std::string& out, const Report& report, const std::vector<GroupRun>& runs) {
  // Shown by the script: without it the controls would do nothing.
  out += "<div class=fl id=fl style=\"display:none\">"
         "<label>Outcome <select id=fo><option value=\"\">all machines</option><option value=f>failed</option>"
         "<option value=s>succeeded</option><option value=w>waiting for a restart</option></select></label>"
         "<label>Group <select id=fg><option value=\"\">all groups</option>";
  for (std::size_t g = 0; g < runs.size(); ++g) {
    out += "<option value=\"";
    Number(out, g);
    out += "\">";
    GroupLabel(out, report.Rows[runs[g].First]);
    out += "</option>";
  }
  out += "</select></label><label>Search <input id=fs type=search size=24 "
         "placeholder=\"computer or package\"></label> <span id=sh>";
  // Both numbers start as the machine count; the script rewrites only the one inside sh as the
  // filters hide machines.
  Number(out, report.Machines.size());
  out += "</span> of ";
  Number(out, report.Machines.size());
  out += " machines shown</div>\n";
}

void Legend(std::string& out) {
  out += "<p class=lg><span><i class=s>\u2713</i>succeeded</span>"
         "<span><i class=r>\u21BB</i>succeeded, needs a restart (3010)</span>"
         "<span><i class=f>1603</i>failed: its exit code (err: none)</span>"
         "<span><i class=n>\u2013</i>not run</span>"
         "<span><i class=o>/</i>not offered</span>"
         "<span><i></i>not in the machine's run</span></p>\n";
}

// One cell of the grid: its class and the text that says the same in black and white.
void GridCell(std::string& out, const ReportCell* cell) {
  // A null cell means the row is not in this machine's run: class a draws an empty cell with no
  // background.
  if (cell == nullptr) {
    out += "<td class=a>";
    return;
  }
  switch (cell->State) {
    case RowState::Succeeded:
      // Exit code 3010 marks a success that needs a restart; any other success gets no class,
      // which the style and the tooltip script read as succeeded.
      out += cell->ExitCode == 3010u ? "<td class=r>\u21BB" : "<td>\u2713";
      return;
    case RowState::Failed:
      out += "<td class=f>";
      // A failure without an exit code shows err, which the tooltip turns into "no exit code".
      if (cell->ExitCode) {
        Number(out, *cell->ExitCode);
      } else {
        out += "err";
      }
      return;
    case RowState::NotRun: out += "<td class=n>\u2013"; return;
    case RowState::NotOffered: out += "<td class=o>/"; return;
  }
}

void Grid(std::string& out, const Report& report, const std::vector<RowSummary>& summaries,
          const std::vector<GroupRun>& runs) {
  out += "<h2 id=grid>Machines by package row</h2>\n";
  // With no machines or no rows there is nothing to lay out, so the legend and both tables are
  // left out.
  if (report.Machines.empty() || report.Rows.empty()) {
    out += "<p class=no>No machine and package row to show.</p>\n";
    return;
  }
  Legend(out);
  // The header's column widths come from its colgroup (its layout is fixed, so no cell is
  // measured); the group filter narrows the span of the second col to the columns it shows.
  out += "<div class=gw id=g><table class=hd><colgroup><col class=c0><col id=gc span=";
  // The span covers every row's column; the script keeps this full span in all and restores it
  // when no group is chosen.
  Number(out, report.Rows.size());
  out += "></colgroup>\n<thead><tr class=rg><th rowspan=2 class=cn title=\"sort by name\">Computer</th>";
  // Each run gets one heading spanning its rows; the script reads these colspans to learn each
  // group's column range, and the gh class lets the group rule hide the other headings.
  for (const GroupRun& run : runs) {
    out += "<th class=gh colspan=";
    Number(out, run.Count);
    out += " title=\"";
    GroupLabel(out, report.Rows[run.First]);
    out += "\">";
    GroupLabel(out, report.Rows[run.First]);
    out += "</th>";
  }
  out += "</tr>\n<tr class=rn>";
  for (std::size_t r = 0; r < report.Rows.size(); ++r) {
    const ReportRow& row = report.Rows[r];
    // data-i and data-g feed the grid's tooltip, which joins them as "group / name (id)"; data-g
    // already carries the separator, so a row without a group gives "name (id)".
    out += "<th data-i=\"";
    Escaped(out, row.Id);
    out += "\" data-g=\"";
    if (row.HasGroup) {
      Escaped(out, row.Group);
      out += " / ";
    }
    out += "\" title=\"";
    RowTitle(out, row);
    out += " (";
    Escaped(out, row.Id);
    out += ")\"><div>";
    // A row name links to its block in the failed rows section only when that row failed
    // somewhere, since only those blocks get an id p<r>; a row past the end of summaries counts as
    // not failed.
    const bool failed = r < summaries.size() && summaries[r].FailedCount != 0;
    if (failed) {
      out += "<a href=\"#p";
      Number(out, r);
      out += "\">";
    }
    Escaped(out, RowName(row));
    if (failed) out += "</a>";
    out += "</div></th>";
  }
  out += "</tr></thead></table>\n<div class=gb>\n";
  for (std::size_t m = 0; m < report.Machines.size(); ++m) {
    const ReportMachine& machine = report.Machines[m];
    // Each machine is a cv block holding its own one-row table, so its layout can be skipped off
    // screen; its name links to id m<m> in the machines table.
    out += "<div class=cv><table><tr><th><a href=\"#m";
    Number(out, m);
    out += "\">";
    Escaped(out, machine.Computer);
    out += "</a>";
    // Cells are ordered by row: one pass over them places every cell.
    std::size_t next = 0;
    for (std::uint32_t r = 0; r < report.Rows.size(); ++r) {
      while (next < machine.Cells.size() && machine.Cells[next].Row < r) ++next;
      GridCell(out, next < machine.Cells.size() && machine.Cells[next].Row == r ? &machine.Cells[next] : nullptr);
    }
    out += "</table></div>\n";
  }
  out += "</div></div>\n";
}

// Rows here follow report.Machines in the same order as the grid's rows, which the script pairs by
// position for filtering.
void MachinesTable(std::string& out, const Report& report) {
  out += "<h2 id=machines>Machines</h2>\n";
  if (report.Machines.empty()) {
    out += "<p class=no>No result file was read.</p>\n";
    return;
  }
  // As the grid, one table per machine below a table of headings, all of the same column widths.
  out += "<div id=mt><table class=mh><thead><tr><th>Computer<th>Outcome<th>Exit code<th>Windows<th>Ended (UTC)"
         "<th class=nu>Ran<th class=nu>Failed<th class=nu>Not run<th class=nu>Not offered<th>Restart<th>Result file"
         "</tr></thead></table>\n<div class=mb>\n";
  for (std::size_t m = 0; m < report.Machines.size(); ++m) {
    const ReportMachine& machine = report.Machines[m];
    // The id m<m> is the target of the grid's links, and data-o carries the letters the outcome
    // filter matches.
    out += "<div class=cv id=m";
    Number(out, m);
    out += " data-o=";
    out += OutcomeLetters(machine);
    out += "><table><tr><td>";
    Escaped(out, machine.Computer);
    out += "<td>";
    Escaped(out, machine.Outcome);
    out += "<td class=\"nu ";
    // Failure is checked first, so a run that did not succeed shows f even when its code is 3010.
    out += !machine.RunSucceeded() ? 'f' : machine.ExitCode == 3010 ? 'r' : 's';
    out += "\">";
    Number(out, machine.ExitCode);
    out += "<td class=nw>";
    Escaped(out, machine.WindowsVersion);
    if (!machine.Architecture.empty()) {
      out += ' ';
      Escaped(out, machine.Architecture);
    }
    out += "<td class=nw>";
    Escaped(out, ShortTime(machine.Ended));
    // The four counts each get a right-aligned cell, in the order of the headings Ran, Failed, Not
    // run, Not offered.
    for (std::uint32_t count : {machine.Ran, machine.Failed, machine.NotRun, machine.NotOffered}) {
      out += "<td class=nu>";
      Number(out, count);
    }
    out += "<td>";
    // The restart text is built apart so commas go only between parts; with nothing pending,
    // needed or started the cell stays empty.
    std::string restart;
    for (const std::u16string& mark : machine.PendingRestart) {
      if (!restart.empty()) restart += ", ";
      restart += "pending: ";
      Escaped(restart, mark);
    }
    if (machine.RestartNeeded) restart += restart.empty() ? "needed" : ", needed";
    if (machine.RestartStarted) restart += restart.empty() ? "started" : ", started";
    out += restart;
    out += "<td><code>";
    Escaped(out, machine.File);
    out += "</code></table></div>\n";
  }
  out += "</div></div>\n";
}

// The computers of a group, by name, separated by commas.
void ComputerList(std::string& out, const Report& report, const std::vector<std::uint32_t>& machines) {
  // Machine indices are used unchecked, so each must be below the number of machines in the
  // report.
  out += "<td class=ml>";
  for (std::size_t i = 0; i < machines.size(); ++i) {
    if (i != 0) out += ", ";
    Escaped(out, report.Machines[machines[i]].Computer);
  }
}

void RowHeading(std::string& out, const ReportRow& row) {
  RowTitle(out, row);
  out += " <small class=id>";
  Escaped(out, row.Id);
  out += "</small>";
}

void FailedRows(std::string& out, const Report& report, const std::vector<RowSummary>& summaries) {
  out += "<h2 id=failed>Failed package rows</h2>\n";
  bool any = false;
  // Both sizes bound the loop. The block's id p<r> is what the grid's row headings link to, and
  // its class pk lets the search filter hide it when its text does not match.
  for (std::size_t r = 0; r < report.Rows.size() && r < summaries.size(); ++r) {
    const RowSummary& summary = summaries[r];
    if (summary.FailedCount == 0) continue;
    any = true;
    out += "<div class=pk id=p";
    Number(out, r);
    out += "><h3>";
    RowHeading(out, report.Rows[r]);
    out += " <small>failed on ";
    Number(out, summary.FailedCount);
    out += " of ";
    // Machines that ran the row are its failures plus its successes: 3 failed and 17 succeeded
    // read "failed on 3 of 20".
    Number(out, summary.FailedCount + summary.Succeeded.size());
    out += " machines that ran it</small></h3>\n<table><thead><tr><th>Exit code<th>Result<th>Machines<th>Computers"
           "</tr></thead>\n<tbody>\n";
    for (const MachineGroup& group : summary.Failed) {
      out += "<tr><td class=\"nu f\">";
      if (group.ExitCode) {
        Number(out, *group.ExitCode);
      } else {
        out += "err";
      }
      out += "<td>";
      // A text index beyond the report's texts leaves the Result cell empty.
      if (group.Text < report.Texts.size()) Escaped(out, report.Texts[group.Text]);
      out += "<td class=nu>";
      Number(out, group.Machines.size());
      ComputerList(out, report, group.Machines);
      out += "</tr>\n";
    }
    out += "</tbody></table></div>\n";
  }
  if (!any) out += "<p class=no>No package row failed.</p>\n";
}

// Rows not run, not offered or missing, one block of table rows per package row.
void OtherRows(std::string& out, const Report& report, const std::vector<RowSummary>& summaries) {
  out += "<h2 id=other>Rows not run, not offered or missing</h2>\n";
  bool any = false;
  for (std::size_t r = 0; r < report.Rows.size() && r < summaries.size(); ++r) {
    const RowSummary& summary = summaries[r];
    if (summary.NotRun.empty() && summary.NotOffered.empty() && summary.Missing.empty()) continue;
    // The table opens on the first row with something to list, so a section with nothing to list
    // gets the message instead of an empty table.
    if (!any) {
      out += "<table id=ot><thead><tr><th>Package row<th>State<th>Reason<th>Machines<th>Computers</tr></thead>\n";
      any = true;
    }
    // Each package row is one tbody of class pk, so the search filter shows or hides all its lines
    // together.
    out += "<tbody class=pk>\n";
    const auto line = [&](const char* state, const char* cls, const std::u16string* reason,
                          const std::vector<std::uint32_t>& machines) {
      out += "<tr><td>";
      RowHeading(out, report.Rows[r]);
      out += "<td class=";
      out += cls;
      out += '>';
      out += state;
      out += "<td>";
      if (reason != nullptr) Escaped(out, *reason);
      out += "<td class=nu>";
      Number(out, machines.size());
      ComputerList(out, report, machines);
      out += "</tr>\n";
    };
    // As in the failed rows, a text index beyond the report's texts gives no reason.
    const auto text = [&](const MachineGroup& group) {
      return group.Text < report.Texts.size() ? &report.Texts[group.Text] : nullptr;
    };
    for (const MachineGroup& group : summary.NotRun) line("&ndash; not run", "n", text(group), group.Machines);
    for (const MachineGroup& group : summary.NotOffered) line("/ not offered", "o", text(group), group.Machines);
    if (!summary.Missing.empty()) {
      // Missing machines have no text of their own, so one fixed reason serves every row.
      static const std::u16string missing = u"not in these runs; a later run elsewhere ran it";
      line("missing", "ms", &missing, summary.Missing);
    }
    out += "</tbody>\n";
  }
  if (any) {
    out += "</table>\n";
  } else {
    out += "<p class=no>Every row named by a run was run.</p>\n";
  }
}

void UnreadFiles(std::string& out, const Report& report) {
  out += "<h2 id=unread>Files not read</h2>\n";
  // Unread files are listed in the order the report holds them.
  if (report.Unread.empty()) {
    out += "<p class=no>Every file was read.</p>\n";
    return;
  }
  out += "<table id=ut><thead><tr><th>File<th>Reason</tr></thead>\n<tbody>\n";
  for (const UnreadFile& file : report.Unread) {
    out += "<tr><td><code>";
    Escaped(out, file.File);
    out += "</code><td>";
    Escaped(out, file.Reason);
    out += "</tr>\n";
  }
  out += "</tbody></table>\n";
}

}  // namespace

std::string ReportHtml(const Report& report, const std::vector<RowSummary>& summaries) {
  const std::vector<GroupRun> runs = GroupRuns(report);
  std::string out;
  // The reserve is a rough guess of 12 bytes per grid cell and 400 per machine besides: 2,000
  // machines by 200 rows reserve 5,604,096 bytes up front.
  out.reserve(4096 + report.Machines.size() * (report.Rows.size() * 12 + 400));
  // The comment is Internet Explorer's mark of the web: a page opened from a local disk runs its
  // script as one from the internet zone does, without the bar that blocks it. It loads nothing.
  out += "<!DOCTYPE html>\n<!-- saved from url=(0014)about:internet -->\n"
         "<html lang=en><head><meta charset=\"utf-8\"><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
         "<title>Korvel report: ";
  Number(out, report.Machines.size());
  out += report.Machines.size() == 1 ? " machine" : " machines";
  out += "</title>\n";
  out += kStyle;
  // The group filter's rule goes here. Until it is written, the grid's rows are as wide as every
  // column with its border, and the computer's.
  out += "<style id=gs>#g .cv{width:";
  // 195 is col c0's width and 39 each other col's, as in the style sheet; 10 rows give 585px.
  // applyGroup replaces this rule with the header's measured width.
  Number(out, 195 + 39 * report.Rows.size());
  out += "px}</style>\n</head>\n<body>\n<h1>Korvel report</h1>\n";
  // Summary comes before the navigation links and the filters, which stay hidden until the script
  // shows them.
  Summary(out, report);
  out += "<p class=nv><a href=\"#grid\">Grid</a><a href=\"#machines\">Machines</a><a href=\"#failed\">Failed rows</a>"
         "<a href=\"#other\">Not run, not offered</a><a href=\"#unread\">Files not read</a></p>\n";
  Filters(out, report, runs);
  Grid(out, report, summaries, runs);
  MachinesTable(out, report);
  FailedRows(out, report, summaries);
  OtherRows(out, report, summaries);
  UnreadFiles(out, report);
  // The script comes last, so every element it looks up by id already exists when it runs.
  out += kScript;
  out += "</body>\n</html>\n";
  return out;
}
