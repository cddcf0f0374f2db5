// A small tree for the lint tests: the program folder C:\Setup\, package folders below it written
// as files of the fake file system, and the findings of a lint of them in a form a table can
// state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner/lint/package_lint.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "tests/support/known_digests.h"

inline const std::u16string kApp = u"C:\\Setup\\";
// What every package's setup.exe holds: its SHA-256 is ABC_SHA256, and EMPTY_SHA256 a
// well-formed digest that it does not have.
inline const std::string kSetupBytes = "abc";

class LintTest : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform scoped{machine};

  // Writes C:\Setup\<folder>\package.xml as UTF-8 with a byte-order mark, with an installer
  // setup.exe (kSetupBytes) beside it, and returns the file's path.
  std::u16string AddPackage(const std::u16string& folder, const std::string& utf8);
  // Writes C:\Setup\translation\<name> as UTF-8 with a byte-order mark; returns its path.
  std::u16string AddTranslation(const std::u16string& name, const std::string& utf8);

  std::vector<LintFinding> Lint(const std::vector<std::u16string>& packages,
                                const std::vector<std::u16string>& translations = {}) {
    return LintTree(kApp, packages, translations);
  }
};

// "line:column" of every finding with that code, in the order given.
std::vector<std::string> PlacesOf(const std::vector<LintFinding>& findings, const std::string& code);
// "CODE file line:column" per finding, the file as its index in files ("tree" when not there).
std::vector<std::string> Outline(const std::vector<LintFinding>& findings, const std::vector<std::u16string>& files);
// Every finding on one line each, for failure messages.
std::string Listing(const std::vector<LintFinding>& findings);

// A text with places marked by "§": the text without the marks, and "line:column" of each mark
// (columns in characters), in text order.
struct Marked {
  std::string Text;
  std::vector<std::string> Places;
};
Marked Unmark(const std::string& marked);
