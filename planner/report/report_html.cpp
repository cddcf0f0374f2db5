// Written by the change that brings this part of the report.
#include "planner/report/fleet_report.h"
#include "planner/report/report_html.h"
std::string ReportHtml(const Report&, const std::vector<RowSummary>&) { return {}; }
