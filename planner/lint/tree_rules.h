// The rules that compare the packages of one tree with each other: KP105 to KP109.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "planner/lint/package_lint.h"
#include "planner/lint/text_position.h"

// What the tree rules need of one package file, as Korvel reads it.
struct PackageFacts {
  std::u16string File;
  std::u16string Id, Name, Priority, Group, Prereq;  // package attributes with the loader's defaults
  TextPosition IdAt, NameAt, PrereqAt;  // their values, or the element's name when absent
};

// Adds the findings that several packages make together. The packages come in discovery order;
// a tree-wide finding (KP105) names treeFile as its file.
void LintPackageSet(const std::vector<PackageFacts>& packages, const std::u16string& treeFile,
                    std::vector<LintFinding>& findings);
