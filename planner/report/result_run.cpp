// Written by the change that brings this part of the report.
#include "planner/report/fleet_report.h"
ReadResult ReadResultRun(std::string_view, const std::u16string&) { return {std::nullopt, u"not read yet"}; }
bool IsSuccessExitCode(std::uint32_t code) { return code == 0 || code == 18 || code == 3010; }
