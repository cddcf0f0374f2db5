#!/usr/bin/env python3
"""KorvelPlan report's page as a browser shows it: headless Chromium, driven through chromedriver.

    report_page_test.py --korvelplan PATH --out DIR [--screenshot-to PATH]

Makes the page of the small fleet beside this script (fleet/: four machines, one failing a row
with 1603, one needing a restart after 3010, a not run and a not offered row, a machine and a
package named with markup, a file cut off, an older run of a machine that a newer one
supersedes) with KorvelPlan report --html into DIR, opens it from its file:// URL and checks what
the rendered document shows: the counts, the colours and texts of cells, that the filters hide
and show the right rows and columns, that sorting reorders, that the names holding markup show
as text and nothing they hold runs, and that a print keeps the colours and leaves the filters
out. It saves a screenshot (DIR/report-page.png, its path printed), also to PATH when asked (to
refresh docs/report-page.png). A missing browser or driver is a failure: the setup installs both.
"""
import argparse
import json
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[2]
sys.path.insert(0, str(ROOT / "tests" / "support"))
from webdriver import Chromium, WebDriverError, copy, png_size  # noqa: E402

FLEET = HERE / "fleet"
HOSTILE_COMPUTER = "<img src=x onerror=\"window.__korvelInjected=2\">PC-ECHO'&amp;"
HOSTILE_PACKAGE = "<script>window.__korvelInjected=1</script>"
HOSTILE_REASON = "<b>check</b> \"os\" & 'arch' is false"
COMPUTERS = [HOSTILE_COMPUTER, "PC-ALPHA", "PC-BRAVO", "PC-CHARLIE"]  # the report's order: by name
EXIT_CODES = {HOSTILE_COMPUTER: 0, "PC-ALPHA": 0, "PC-BRAVO": 1603, "PC-CHARLIE": 3010}

# Helpers put in front of every script the test runs in the page.
PRELUDE = r"""
var d = document, grid = d.getElementById('g'), head = grid.querySelector('.hd'), mt = d.getElementById('mt');
function shown(e) { return e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'; }
function texts(list, onlyShown) {
  var out = [];
  for (var i = 0; i < list.length; i++) if (!onlyShown || shown(list[i])) out.push(list[i].textContent);
  return out;
}
function rowsOf(blocks) {  // each machine's row is a table of its own, in a block
  var out = [];
  for (var i = 0; i < blocks.length; i++) out.push(blocks[i].getElementsByTagName('tr')[0]);
  return out;
}
function gridRows() { return rowsOf(grid.querySelector('.gb').children); }
function names(rows) {
  var out = [];
  for (var i = 0; i < rows.length; i++) if (shown(rows[i])) out.push(rows[i].cells[0].textContent);
  return out;
}
function gridNames() { return names(gridRows()); }
function tableNames() { return names(rowsOf(mt.querySelector('.mb').children)); }
function gridRow(name) {
  var rows = gridRows();
  for (var i = 0; i < rows.length; i++) if (rows[i].cells[0].textContent === name) return rows[i];
  return null;
}
function column(id) {
  var h = head.rows[1].cells;
  for (var i = 0; i < h.length; i++) if (h[i].getAttribute('data-i') === id) return i;
  return -1;
}
function cell(name, id) { var r = gridRow(name), c = column(id); return r && c >= 0 ? r.cells[c + 1] : null; }
"""


class Checks:
    def __init__(self):
        self.failed = []

    def equal(self, what, found, expected):
        if found == expected:
            print(f"ok   {what}")
        else:
            print(f"FAIL {what}: found {found!r}, expected {expected!r}")
            self.failed.append(what)

    def true(self, what, condition, detail=""):
        self.equal(what + (f" ({detail})" if detail else ""), bool(condition), True)


def rgb(text):
    """(r, g, b, a) of a computed colour "rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)"."""
    numbers = [float(n) for n in re.findall(r"[\d.]+", text)]
    return tuple(numbers[:3]) + ((numbers[3] if len(numbers) > 3 else 1.0),)


# What each state's colour must look like, whatever its exact shade.
def is_green(c): return c[3] == 1 and c[1] > c[0] + 40 and c[1] > c[2] + 40
def is_amber(c): return c[3] == 1 and c[0] > 200 and 120 < c[1] < 220 and c[2] < 120
def is_red(c): return c[3] == 1 and c[0] > c[1] + 100 and c[0] > c[2] + 100
def is_grey(c): return c[3] == 1 and max(c[:3]) - min(c[:3]) < 10 and 100 < c[0] < 200
def is_light(c): return c[3] == 1 and min(c[:3]) > 225
def is_none(c): return c[3] == 0


def sort_key(text):
    """The page's sort key: lower case, every run of digits padded to ten places."""
    return re.sub(r"\d+", lambda m: m.group().zfill(10), text.lower())


def make_page(korvelplan, out):
    page = out / "report-page.html"
    if page.exists():
        page.unlink()
    # Run beside the fleet and name it by its relative path, as the page then shows it (and the
    # picture for the README).
    run = subprocess.run([str(Path(korvelplan).resolve()), "report", "--html", str(page), FLEET.name],
                         capture_output=True, text=True, cwd=HERE)
    if run.returncode != 1 or not page.is_file():
        sys.exit(f"FAIL KorvelPlan report ended with {run.returncode} (1 expected: a machine failed):\n"
                 f"{run.stdout}\n{run.stderr}")
    return page


def choose(browser, select, value):
    """Picks an option of a select with a click, as a user does."""
    browser.click(browser.find(f"#{select} option[value='{value}']"))


def type_search(browser, text):
    field = browser.find("#fs")
    browser.click(field)
    browser.send_keys(field, "\ue009a\ue000\ue003" + text)  # ctrl+a, release, backspace, the text


def check_sideways(browser, checks, when):
    """In a narrow window the grid scrolls sideways: the computers stay at its left edge, and the
    last column shows whole (a row's block must not clip its table)."""
    browser.cdp("Emulation.setDeviceMetricsOverride", {"width": 360, "height": 800, "deviceScaleFactor": 1,
                                                      "mobile": False})
    found = browser.execute(PRELUDE + """
        window.scrollTo(0, grid.getBoundingClientRect().top + window.pageYOffset - 10);
        grid.scrollLeft = grid.scrollWidth;
        var th = gridRow('PC-BRAVO').cells[0], c = cell('PC-BRAVO', 'legacy'), r = c.getBoundingClientRect();
        var at = d.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return {scrolled: grid.scrollLeft > 30,
                computerAtEdge: Math.round(th.getBoundingClientRect().left - grid.getBoundingClientRect().left),
                lastCellHit: at === c, lastCellInside: r.right <= grid.getBoundingClientRect().right};""")
    checks.equal(f"the grid scrolled sideways ({when})", found,
                 {"scrolled": True, "computerAtEdge": 1, "lastCellHit": True, "lastCellInside": True})
    browser.cdp("Emulation.clearDeviceMetricsOverride")
    browser.execute(PRELUDE + "grid.scrollLeft = 0; window.scrollTo(0, 0);")


def check_page(browser, checks):
    run = lambda script, *args: browser.execute(PRELUDE + script, *args)  # noqa: E731

    # Nothing was loaded from elsewhere, nothing a result file holds became an element or ran.
    checks.equal("resources loaded besides the page", run("return performance.getEntriesByType('resource').length"), 0)
    checks.equal("script elements", run("return d.querySelectorAll('script').length"), 1)
    checks.equal("elements a name or reason would make",
                 run("return d.querySelectorAll('img,iframe,object,embed,svg,b:not([id])').length"), 0)
    checks.equal("flag set by a hostile text", run("return typeof window.__korvelInjected"), "undefined")
    checks.equal("the page's title", run("return d.title"), "Korvel report: 4 machines")

    # The counts.
    counts = run("var o = {}; ['tm','ts','tf','tw','tr','tu'].forEach(function (k) {"
                 " o[k] = d.getElementById(k).textContent; }); o.line = d.querySelector('.sm').textContent; return o;")
    checks.equal("counts", {k: counts[k] for k in ("tm", "ts", "tf", "tw", "tr", "tu")},
                 {"tm": "4", "ts": "3", "tf": "1", "tw": "1", "tr": "5", "tu": "1"})
    checks.true("summary line", counts["line"].startswith("4 machines: 3 succeeded, 1 failed, 1 waiting for a restart"),
                counts["line"])
    checks.equal("machines in the grid", run("return gridNames()"), COMPUTERS)
    checks.equal("machines in the table", run("return tableNames()"), COMPUTERS)
    checks.equal("files not read", run("return texts(d.querySelectorAll('#ut tbody td:first-child'))"),
                 [str(Path(FLEET.name) / "broken.json")])
    # The older run of PC-ALPHA failed the runtime; the newer one, which counts, did not.
    checks.equal("failed row sections", run("return texts(d.querySelectorAll('.pk h3'))"),
                 ["Runtime / Example Runtime 1.2 runtime failed on 1 of 4 machines that ran it"])
    checks.equal("failed row's machines", run("return texts(d.querySelectorAll('#p0 td.ml'))"), ["PC-BRAVO"])

    # Cells: their colour as computed, their text, and the legend's colour for the same state.
    # (computer, row, its class, the legend's class, text, how its colour looks); a cell without
    # a class succeeded, "a" is a row the machine's run does not name.
    cells = [("PC-ALPHA", "runtime", "", "s", "\u2713", is_green),
             ("PC-CHARLIE", "hotfix", "r", "r", "\u21bb", is_amber),
             ("PC-BRAVO", "runtime", "f", "f", "1603", is_red),
             ("PC-BRAVO", "viewer", "n", "n", "\u2013", is_grey),
             ("PC-BRAVO", "legacy", "o", "o", "/", is_light),
             (HOSTILE_COMPUTER, "legacy", "o", "o", "/", is_light),
             ("PC-ALPHA", "xtool", "a", None, "", is_none),
             ("PC-CHARLIE", "legacy", "a", None, "", is_none)]
    seen = {}
    for computer, row, cls, legend, text, looks in cells:
        found = run("var c = cell(arguments[0], arguments[1]); if (!c) return null;"
                    " var s = getComputedStyle(c), l = arguments[2] && d.querySelector('.lg i.' + arguments[2]);"
                    " return {cls: c.className, text: c.textContent, bg: s.backgroundColor, image: s.backgroundImage,"
                    " color: s.color, legend: l ? getComputedStyle(l).backgroundColor : null, shown: shown(c)};",
                    computer, row, legend)
        what = f"cell {computer[:12]} / {row}"
        if found is None:
            checks.true(what + " exists", False)
            continue
        checks.equal(what + ": class and text", (found["cls"], found["text"], found["shown"]), (cls, text, True))
        checks.true(what + ": colour", looks(rgb(found["bg"])), found["bg"])
        if legend:
            checks.equal(what + ": colour as in the legend", found["bg"], found["legend"])
            seen[legend] = rgb(found["bg"])
        if cls == "o":
            checks.true(what + ": hatched", "repeating-linear-gradient" in found["image"], found["image"])
        if cls == "f":
            checks.true(what + ": light text on red", min(rgb(found["color"])[:3]) > 200, found["color"])
    if "s" in seen and "r" in seen:
        distance = sum(abs(a - b) for a, b in zip(seen["s"][:3], seen["r"][:3]))
        checks.true("succeeded and needs a restart look different", distance > 120, f"distance {distance}")

    check_sideways(browser, checks, "as opened")

    # The machines table is a table of headings above a table per machine: its cells stand under
    # their headings.
    found = run("""
        var heads = mt.querySelector('.mh').rows[0].cells, rows = rowsOf(mt.querySelector('.mb').children), off = [];
        for (var r = 0; r < rows.length; r++) for (var c = 0; c < heads.length; c++) {
          var a = rows[r].cells[c].getBoundingClientRect(), b = heads[c].getBoundingClientRect();
          if (Math.abs(a.left - b.left) > 1 || Math.abs(a.width - b.width) > 1) off.push([r, c, a.left, b.left]);
        }
        return [rows.length * heads.length, off];""")
    checks.equal("machines table: cells out of their column", found, [len(COMPUTERS) * 11, []])

    # The outcome filter.
    for value, expected in [("f", ["PC-BRAVO"]), ("w", ["PC-CHARLIE"]),
                            ("s", [HOSTILE_COMPUTER, "PC-ALPHA", "PC-CHARLIE"]), ("", COMPUTERS)]:
        choose(browser, "fo", value)
        found = run("return [gridNames(), tableNames(), d.getElementById('sh').textContent]")
        checks.equal(f"outcome filter {value or 'all'}", found, [expected, expected, str(len(expected))])

    # The group filter: only the group's columns stay, each cell under its heading.
    groups = run("return texts(d.querySelectorAll('#fg option'))")
    checks.equal("group filter's options", groups, ["all groups", "Runtime", "Tools", "Updates", "(no group)"])
    tools = [("viewer", "Viewer"), ("xtool", HOSTILE_PACKAGE)]
    for value, group, columns in [("1", ["Tools"], tools), ("3", ["(no group)"], [("legacy", "Legacy driver")]),
                                  ("", ["Runtime", "Tools", "Updates", "(no group)"], None)]:
        choose(browser, "fg", value)
        found = run("""
            var heads = head.rows[1].cells, shownHeads = [], misplaced = 0, cellsShown = 0;
            for (var i = 0; i < heads.length; i++) if (shown(heads[i])) shownHeads.push([heads[i].getAttribute('data-i'), heads[i].textContent]);
            var rows = gridRows();
            for (var r = 0; r < rows.length; r++) for (var c = 1; c < rows[r].cells.length; c++) {
              var cellShown = shown(rows[r].cells[c]), heading = heads[c - 1];
              if (cellShown !== shown(heading)) misplaced++;
              if (cellShown) { cellsShown++;
                var a = rows[r].cells[c].getBoundingClientRect(), b = heading.getBoundingClientRect();
                if (Math.abs(a.left - b.left) > 1 || Math.abs(a.width - b.width) > 1) misplaced++; }
            }
            return {groups: texts(head.rows[0].querySelectorAll('th.gh'), true), heads: shownHeads,
                    misplaced: misplaced, cells: cellsShown};""")
        what = f"group filter {group[0] if value else 'all'}"
        checks.equal(what + ": group headings", found["groups"], group)
        if columns is not None:
            checks.equal(what + ": columns", [tuple(h) for h in found["heads"]], columns)
        else:
            checks.equal(what + ": columns", len(found["heads"]), 5)
        checks.equal(what + ": cells out of their column", found["misplaced"], 0)
        checks.equal(what + ": cells shown", found["cells"], len(COMPUTERS) * (len(columns) if columns else 5))

    check_sideways(browser, checks, "after the group filter")

    # The search: computers by name, package blocks by their names or machines.
    for text, machines, blocks in [
            ("bravo", ["PC-BRAVO"], ["runtime", "viewer", "xtool", "legacy"]),
            ("PC-ECHO", [HOSTILE_COMPUTER], ["viewer", "hotfix", "legacy"]),
            ("legacy", [], ["legacy"]),
            ("", COMPUTERS, ["runtime", "viewer", "xtool", "hotfix", "legacy"])]:
        type_search(browser, text)
        found = run("""
            var ids = [], b = d.querySelectorAll('.pk');
            for (var i = 0; i < b.length; i++) if (shown(b[i])) {
              var id = b[i].querySelector('.id').textContent; if (ids.indexOf(id) < 0) ids.push(id); }
            return [gridNames(), tableNames(), ids, d.getElementById('fs').value];""")
        checks.equal(f"search {text!r}", found, [machines, machines, blocks, text])

    # Sorting the machines table by a click on a heading, twice for the other way round.
    order = run("return tableNames()")
    for heading, key in [(2, lambda n: sort_key(str(EXIT_CODES[n]))), (0, sort_key)]:
        for down in (False, True):
            browser.click(browser.find(f"#mt thead th:nth-child({heading + 1})"))
            order = sorted(order, key=key, reverse=down)  # ties keep the order they had
            found = run("return [tableNames(), mt.querySelector('.mh').rows[0].cells[arguments[0]].className]", heading)
            checks.equal(f"machines sorted by column {heading} {'down' if down else 'up'}",
                         found, [order, "dn" if down else "up"])
    checks.equal("the grid keeps its order", run("return gridNames()"), COMPUTERS)
    for down in (False, True):
        browser.click(browser.find("#g .hd th.cn"))
        expected = sorted(COMPUTERS, key=sort_key, reverse=down)
        checks.equal(f"grid sorted by computer {'down' if down else 'up'}", run("return gridNames()"), expected)
    browser.click(browser.find("#g .hd th.cn"))

    # Names holding markup are text, in the grid, its headings, the tables and a cell's tooltip.
    found = run("""
        var c = cell(arguments[0], 'xtool');
        c.dispatchEvent(new MouseEvent('mouseover', {bubbles: true}));
        return {row: !!gridRow(arguments[0]), head: head.rows[1].cells[column('xtool')].textContent,
                table: tableNames().indexOf(arguments[0]) >= 0, title: c.title,
                reason: texts(d.querySelectorAll('#ot td')).indexOf(arguments[1]) >= 0,
                elements: d.querySelectorAll('img,iframe,object,embed,svg,b:not([id])').length,
                scripts: d.querySelectorAll('script').length, flag: typeof window.__korvelInjected};""",
        HOSTILE_COMPUTER, HOSTILE_REASON)
    checks.equal("markup in names stays text", found, {
        "row": True, "head": HOSTILE_PACKAGE, "table": True,
        "title": f"{HOSTILE_COMPUTER}\nTools / {HOSTILE_PACKAGE} (xtool)\nsucceeded",
        "reason": True, "elements": 0, "scripts": 1, "flag": "undefined"})

    # Printed: no filters, colours kept.
    browser.cdp("Emulation.setEmulatedMedia", {"media": "print"})
    found = run("var s = getComputedStyle(cell('PC-BRAVO', 'runtime'));"
                " return [shown(d.getElementById('fl')), shown(d.querySelector('.nv')), s.backgroundColor,"
                " s.webkitPrintColorAdjust || s.printColorAdjust];")
    checks.equal("print: filters and links left out", found[:2], [False, False])
    checks.true("print: a failed cell stays red", is_red(rgb(found[2])), found[2])
    checks.equal("print: colours printed as shown", found[3], "exact")
    browser.cdp("Emulation.setEmulatedMedia", {"media": ""})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvelplan", required=True)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--screenshot-to", type=Path)
    args = parser.parse_args()
    args.out = args.out.resolve()
    args.out.mkdir(parents=True, exist_ok=True)
    page = make_page(args.korvelplan, args.out)
    checks = Checks()
    shot = args.out / "report-page.png"
    try:
        with Chromium(width=1300, height=900) as browser:
            browser.get(page.as_uri())
            check_page(browser, checks)
            browser.get(page.as_uri())  # the page as it opens, for the picture
            browser.screenshot(shot)
    except WebDriverError as error:
        print(f"FAIL the browser: {error}")
        return 1
    width, height = png_size(shot)
    checks.true("screenshot 1200 to 1400 pixels wide", 1200 <= width <= 1400, f"{width}x{height}")
    print(f"screenshot: {shot}")
    if args.screenshot_to:
        copy(shot, args.screenshot_to)
        print(f"copied to {args.screenshot_to}")
    if checks.failed:
        print(f"{len(checks.failed)} checks failed: " + json.dumps(checks.failed))
        return 1
    print("every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
