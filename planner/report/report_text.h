// The fleet report as text for a console (lines of at most 100 columns), and as one JSON
// document for programs, schema "korvel-report/1" (see README, "Reading the results of many
// machines").
#pragma once

#include <string>
#include <vector>

#include "planner/report/fleet_report.h"

std::string ReportText(const Report& report, const std::vector<RowSummary>& summaries);
std::string ReportJson(const Report& report, const std::vector<RowSummary>& summaries);
