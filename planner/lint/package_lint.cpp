#include "planner/lint/package_lint.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "planner/lint/lint_files.h"
#include "planner/lint/tree_rules.h"

std::vector<LintFinding> LintTree(const std::u16string& appStartPath,
                                  const std::vector<std::u16string>& packageFiles,
                                  const std::vector<std::u16string>& translationFiles) {
  std::vector<LintFinding> findings;
  std::vector<PackageFacts> packages;
  for (const std::u16string& file : packageFiles) {
    if (std::optional<PackageFacts> facts = LintPackageFile(file, appStartPath, findings)) {
      packages.push_back(std::move(*facts));
    }
  }
  for (const std::u16string& file : translationFiles) LintTranslationFile(file, findings);
  LintPackageSet(packages, appStartPath, findings);

  // By file in the order given (a file given twice at its first place), then position; what is
  // about no file of the lists comes last. Findings at one place keep the order they were made in.
  std::unordered_map<std::u16string, std::size_t> rank;
  std::size_t next = 0;
  for (const auto* files : {&packageFiles, &translationFiles}) {
    for (const std::u16string& file : *files) rank.emplace(file, next++);
  }
  const auto rankOf = [&](const LintFinding& f) {
    const auto found = rank.find(f.File);
    return found == rank.end() ? std::numeric_limits<std::size_t>::max() : found->second;
  };
  std::stable_sort(findings.begin(), findings.end(), [&](const LintFinding& a, const LintFinding& b) {
    const std::size_t ra = rankOf(a), rb = rankOf(b);
    if (ra != rb) return ra < rb;
    if (a.Line != b.Line) return a.Line < b.Line;
    return a.Column < b.Column;
  });
  return findings;
}
