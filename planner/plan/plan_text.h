// The plan as text for people: the machine, the settings file, both views with their check
// marks, the countdown, the run's command lines in order, and what was left out and why.
#pragma once

#include <string>

#include "planner/plan/plan.h"

std::u16string PlanText(const Plan& plan);
