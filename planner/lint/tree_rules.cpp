// KP105 to KP109: what the packages of one tree do to each other.
#include "planner/lint/tree_rules.h"

#include <algorithm>
#include <unordered_map>

#include "planner/lint/lint_report.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

namespace {

std::string Label(const PackageFacts& package) {
  if (!package.Id.empty()) return Quoted(package.Id);
  if (!package.Name.empty()) return Quoted(package.Name);
  return Quoted(package.File, 260);
}

void Add(std::vector<LintFinding>& findings, const char* code, const std::u16string& file, TextPosition at,
         std::string message) {
  FileReport(file, findings).Add(code, at, std::move(message));
}

bool IsNumber(const std::u16string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Decimal digits without leading zeros, so that equal numbers have equal texts and a longer
// text is a larger number.
std::u16string Normalised(const std::u16string& digits) {
  const std::size_t first = digits.find_first_not_of(u'0');
  return first == std::u16string::npos ? u"0" : digits.substr(first);
}

bool NumberLess(const std::u16string& a, const std::u16string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// KP105. Korvel sorts rows by caption (priority ";" group ";" id) with the system's string
// comparison; numeric priorities that come out of numeric order there are named together.
void LintPriorities(const std::vector<PackageFacts>& packages, const std::u16string& treeFile,
                    std::vector<LintFinding>& findings) {
  Platform& platform = Platform::Current();
  std::vector<std::size_t> numeric;
  std::vector<std::u16string> captions(packages.size()), values(packages.size());
  for (std::size_t i = 0; i < packages.size(); ++i) {
    if (!IsNumber(packages[i].Priority)) continue;
    numeric.push_back(i);
    captions[i] = packages[i].Priority + u";" + packages[i].Group + u";" + packages[i].Id;
    values[i] = Normalised(packages[i].Priority);
  }
  std::stable_sort(numeric.begin(), numeric.end(), [&](std::size_t a, std::size_t b) {
    return platform.CompareStrings(captions[a], captions[b]) < 0;
  });
  // Runs of one number, in Korvel's order.
  struct Run {
    std::u16string Value;
    std::vector<std::size_t> Packages;
  };
  std::vector<Run> runs;
  for (std::size_t i : numeric) {
    if (runs.empty() || runs.back().Value != values[i]) runs.push_back({values[i], {}});
    runs.back().Packages.push_back(i);
  }
  // A run is out of order when a larger number sorts before it or a smaller one after it.
  std::vector<bool> involved(runs.size(), false);
  const std::u16string* largest = nullptr;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (largest && NumberLess(runs[r].Value, *largest)) involved[r] = true;
    if (!largest || NumberLess(*largest, runs[r].Value)) largest = &runs[r].Value;
  }
  const std::u16string* smallest = nullptr;
  for (std::size_t r = runs.size(); r-- > 0;) {
    if (smallest && NumberLess(*smallest, runs[r].Value)) involved[r] = true;
    if (!smallest || NumberLess(runs[r].Value, *smallest)) smallest = &runs[r].Value;
  }
  std::string order;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (!involved[r]) continue;
    if (!order.empty()) order += ", ";
    order += ToUtf8(packages[runs[r].Packages.front()].Priority) + " (";
    for (std::size_t k = 0; k < runs[r].Packages.size(); ++k) order += (k ? ", " : "") + Label(packages[runs[r].Packages[k]]);
    order += ")";
  }
  if (order.empty()) return;
  Add(findings, "KP105", treeFile, {},
      "priorities sort as text, not as numbers: Korvel orders " + order +
          "; give the priorities the same number of digits");
}

// KP106 and KP109 use these: packages by exact id and by lowered id.
struct IdIndexes {
  std::unordered_map<std::u16string, std::vector<std::size_t>> exact;
  std::unordered_map<std::u16string, std::size_t> lowered;  // the first package of each lowered id
};

IdIndexes IndexIds(const std::vector<PackageFacts>& packages) {
  Platform& platform = Platform::Current();
  IdIndexes index;
  for (std::size_t i = 0; i < packages.size(); ++i) {
    if (packages[i].Id.empty()) continue;
    index.exact[packages[i].Id].push_back(i);
    index.lowered.emplace(platform.LowerCase(packages[i].Id), i);
  }
  return index;
}

// KP106: prerequisites match ids exactly (Korvel's check rules compare them as written).
void LintPrereqTargets(const std::vector<PackageFacts>& packages, const IdIndexes& ids,
                       std::vector<LintFinding>& findings) {
  Platform& platform = Platform::Current();
  for (const PackageFacts& package : packages) {
    if (package.Prereq.empty() || ids.exact.count(package.Prereq)) continue;
    std::string message = "prereq " + Quoted(package.Prereq) + " names no package id of the tree";
    const auto near = ids.lowered.find(platform.LowerCase(package.Prereq));
    if (near != ids.lowered.end()) {
      message += "; " + Quoted(packages[near->second].Id) +
                 " differs only in letter case, and prerequisites match ids exactly";
    } else {
      message += ", so checking this package checks nothing else";
    }
    Add(findings, "KP106", package.File, package.PrereqAt, std::move(message));
  }
}

// KP107. The graph has a node per package and per id: a package leads to the id its prereq
// names, an id to every package that has it, so many packages with one id cost no more edges
// than packages. Strongly connected parts are found with Tarjan's method, kept iterative.
void LintPrereqCycles(const std::vector<PackageFacts>& packages, const IdIndexes& ids,
                      std::vector<LintFinding>& findings) {
  const std::size_t n = packages.size();
  std::vector<std::vector<std::size_t>> next(n);
  std::unordered_map<std::u16string, std::size_t> idNode;
  for (std::size_t i = 0; i < n; ++i) {
    const auto target = ids.exact.find(packages[i].Prereq);
    if (packages[i].Prereq.empty() || target == ids.exact.end()) continue;
    auto [slot, made] = idNode.emplace(packages[i].Prereq, next.size());
    if (made) next.emplace_back(target->second);
    next[i].push_back(slot->second);
  }
  const std::size_t count = next.size();
  constexpr std::size_t kUnseen = static_cast<std::size_t>(-1);
  std::vector<std::size_t> order(count, kUnseen), low(count, 0), part(count, kUnseen);
  std::vector<bool> onStack(count, false);
  std::vector<std::size_t> stack;
  std::vector<std::pair<std::size_t, std::size_t>> calls;  // node, next edge
  std::size_t counter = 0, parts = 0;
  std::vector<std::vector<std::size_t>> cyclic;  // packages of each part with a cycle
  for (std::size_t start = 0; start < count; ++start) {
    if (order[start] != kUnseen) continue;
    order[start] = low[start] = counter++;
    stack.push_back(start);
    onStack[start] = true;
    calls.emplace_back(start, 0);
    while (!calls.empty()) {
      auto& [v, edge] = calls.back();
      if (edge < next[v].size()) {
        const std::size_t w = next[v][edge++];
        if (order[w] == kUnseen) {
          order[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          calls.emplace_back(w, 0);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      const std::size_t done = v;
      if (low[done] == order[done]) {
        std::vector<std::size_t> members;
        std::size_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          part[w] = parts;
          members.push_back(w);
        } while (w != done);
        ++parts;
        // Packages and ids alternate, so a part of one node has no cycle, and every larger one has.
        if (members.size() > 1) {
          std::vector<std::size_t> inPart;
          for (std::size_t m : members) {
            if (m < n) inPart.push_back(m);
          }
          std::sort(inPart.begin(), inPart.end());
          cyclic.push_back(std::move(inPart));
        }
      }
      calls.pop_back();
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
    }
  }
  std::sort(cyclic.begin(), cyclic.end());
  for (const std::vector<std::size_t>& members : cyclic) {
    // Follow the prerequisites from the first package of the part, staying in the part, until a
    // package comes round again: that is a cycle to name.
    std::vector<std::size_t> path{members.front()};
    std::vector<bool> seen(n, false);
    seen[members.front()] = true;
    std::size_t again = members.front();
    for (;;) {
      const std::vector<std::size_t>& targets = ids.exact.at(packages[path.back()].Prereq);
      std::size_t step = n;
      for (std::size_t t : targets) {
        if (part[t] == part[members.front()]) {
          step = t;
          break;
        }
      }
      if (step == n) break;  // cannot happen in a strongly connected part
      if (seen[step]) {
        again = step;
        break;
      }
      seen[step] = true;
      path.push_back(step);
    }
    const auto from = std::find(path.begin(), path.end(), again);
    std::string named;
    for (auto it = from; it != path.end(); ++it) named += Label(packages[*it]) + " -> ";
    named += Label(packages[again]);
    const PackageFacts& first = packages[again];
    std::string message = from + 1 == path.end()
                              ? "package " + Label(first) + " is its own prerequisite"
                              : "prerequisite cycle " + named + ": Korvel can only check or uncheck these packages together";
    Add(findings, "KP107", first.File, first.PrereqAt, std::move(message));
  }
}

// KP108 and KP109: a later package that repeats an earlier one's name or id, ignoring case.
void LintRepeats(const std::vector<PackageFacts>& packages, std::vector<LintFinding>& findings) {
  Platform& platform = Platform::Current();
  std::unordered_map<std::u16string, std::size_t> names, ids;
  for (std::size_t i = 0; i < packages.size(); ++i) {
    const PackageFacts& package = packages[i];
    const auto [name, newName] = names.emplace(platform.LowerCase(package.Name), i);
    if (!newName) {
      const PackageFacts& earlier = packages[name->second];
      Add(findings, "KP108", package.File, package.NameAt,
          (package.Name.empty() ? std::string("package has no name, like ") + Label(earlier)
                                : "package name " + Quoted(package.Name) + " is already used by " + Label(earlier)) +
              " (" + Quoted(earlier.File, 260) + "): Korvel gives this package no row in the main view");
    }
    if (package.Id.empty()) continue;
    const auto [id, newId] = ids.emplace(platform.LowerCase(package.Id), i);
    if (!newId) {
      const PackageFacts& earlier = packages[id->second];
      Add(findings, "KP109", package.File, package.IdAt,
          "package id " + Quoted(package.Id) + " is already the id of " + Quoted(earlier.File, 260) +
              (earlier.Id == package.Id ? std::string() : " (as " + Quoted(earlier.Id) + ")") +
              ": prerequisites, preselection and translations cannot tell the two apart");
    }
  }
}

}  // namespace

void LintPackageSet(const std::vector<PackageFacts>& packages, const std::u16string& treeFile,
                    std::vector<LintFinding>& findings) {
  const IdIndexes ids = IndexIds(packages);
  LintPrereqTargets(packages, ids, findings);
  LintPrereqCycles(packages, ids, findings);
  LintRepeats(packages, findings);
  LintPriorities(packages, treeFile, findings);
}
