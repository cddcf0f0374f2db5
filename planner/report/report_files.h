// Finds and reads the result files of a fleet: every "*.json" below the given folders (local or
// UNC paths), recursively, in the order of their paths, each folded into the report as it is read.
#pragma once

#include <string>
#include <vector>

#include "planner/report/fleet_report.h"

// Throws KorvelError (EReportError) when a folder does not exist or cannot be listed; a file that
// cannot be read is listed as unread.
Report ReadFleet(const std::vector<std::u16string>& folders, bool allRuns);
