// Several plans of one tree side by side: one line per package (main row), one column per
// machine, and a mark where the package would be installed.
#pragma once

#include <string>
#include <vector>

#include "planner/plan/plan.h"

// columns[i] heads plans[i]. Marks: "x" listed and checked (it runs), "o" listed but unchecked,
// "-" not listed on that machine. Packages come in the order they first appear.
std::u16string MatrixText(const std::vector<std::u16string>& columns, const std::vector<Plan>& plans);
