// The placeholders of a package file, and how they are replaced. The loader replaces them in
// the whole text of the file, written out, before it reads the file again (package_loader.cpp);
// KorvelPlan's lint replaces the same in single values (planner/lint/package_rules.cpp). In
// this order, each found without regard to case, a later one inside earlier replacements too:
//  1. "%name%" of each of the package's own variables (<variable name="..." value="..."/>
//     below the package element, in document order, as written; one with an empty name or
//     value is ignored) becomes its value;
//  2. on a 32-bit Korvel on 64-bit Windows, "%programfiles%" and "%commonprogramfiles%" become
//     "%programw6432%" and "%commonprogramw6432%", so that paths name the native folders;
//  3. "%app%\" becomes Korvel's own folder, "%package%\" the package file's folder, each with
//     its backslash;
//  4. "%arch%" becomes the machine's architecture ("x86", "x64", "IA64" or "Unbekannt").
// Any other %variable% in a command's path is the environment's: the loader expands it later.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TXMLNode;

// Pairs of (pattern, replacement), replaced one after another.
using Replacements = std::vector<std::pair<std::u16string, std::u16string>>;

// 1: the package's variables, from the package element as loaded.
Replacements VariableReplacements(TXMLNode* package);
// 3: the two folders.
Replacements FolderReplacements(const std::u16string& appStartPath, const std::u16string& packageDirectory);
// 1 to 4, as the loader replaces them in a package file that lies in packageDirectory.
Replacements PackageReplacements(TXMLNode* package, const std::u16string& packageDirectory);

// text with every occurrence of pattern, found without regard to case (the system's lower-case
// mapping), replaced by replacement, left to right; the replacement itself is not searched again.
// An empty pattern changes nothing.
std::u16string ReplaceIgnoringCase(const std::u16string& text, const std::u16string& pattern,
                                   const std::u16string& replacement);
// The same, or nothing when the result would be longer than limit code units: its length is
// known from the number of occurrences before anything is built.
std::optional<std::u16string> ReplaceIgnoringCase(const std::u16string& text, const std::u16string& pattern,
                                                  const std::u16string& replacement, std::size_t limit);
// Each (pattern, replacement) in turn, as ReplaceIgnoringCase with limit one after another (a
// later pattern is found in earlier replacements too), lowering the text only once; nothing as
// soon as a stage's result would be longer than limit.
std::optional<std::u16string> ReplaceAllIgnoringCase(std::u16string text, const Replacements& replacements,
                                                     std::size_t limit);
