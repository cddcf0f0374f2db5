// The plan as text for people: the machine, the settings file, both views with their check
// marks (a command with what its installer must be), the countdown, the run's command lines in
// order, and what was left out and why.
#pragma once

#include <string>

#include "installer/window/model/installer_integrity.h"
#include "planner/plan/plan.h"

std::u16string PlanText(const Plan& plan);

// What integrity names, as a cmd element's attributes: sha256="..." signer="..."
// thumbprint="...", each only when there, values as they are; empty when none is.
std::u16string IntegrityText(const InstallerIntegrity& integrity);
