// Linting one package file or one translation file: reads it and runs the rules of one file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "planner/lint/package_lint.h"
#include "planner/lint/tree_rules.h"

// Adds the findings of one package file and returns what the tree rules need of it; nothing
// when the file cannot be read or holds no element.
std::optional<PackageFacts> LintPackageFile(const std::u16string& file, const std::u16string& appStartPath,
                                            std::vector<LintFinding>& findings);
// Adds the findings of one translation file.
void LintTranslationFile(const std::u16string& file, std::vector<LintFinding>& findings);
