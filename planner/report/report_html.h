// The fleet report as one self-contained HTML page: nothing is loaded from elsewhere (no file,
// font, script or style), so it works opened from a share without network, in current browsers
// and in Internet Explorer 11.
//
// The page holds a summary line with the counts, a grid of machines (rows) by package rows
// (columns) coloured by result with the exit code in each failed cell, a table of machines, and a
// table per failed package row with its machines; filters (outcome, group, text) and sorting by
// a click on a column heading work in the page itself, and it prints readably (the filters are
// not printed, colours are kept, and every cell also says in text what it shows).
//
// Every text taken from a result file is escaped where it is written; the page's script works
// only on the document it is in and never turns text into markup.
#pragma once

#include <string>
#include <vector>

#include "planner/report/fleet_report.h"

std::string ReportHtml(const Report& report, const std::vector<RowSummary>& summaries);
