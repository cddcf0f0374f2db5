// Written by the change that brings this part of the report.
#include "planner/report/fleet_report.h"
