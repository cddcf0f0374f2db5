// The rules that compare packages: for every code, small trees that fall into its trap at the
// marked places, and trees close to them that must not.
#include "planner/lint/tests/lint_fixture.h"

namespace {

struct Row {
  const char* code;
  std::vector<const char*> packages;  // in discovery order, "§" at each place a finding names
  bool treeWide = false;              // the finding is about the tree, not a place
};

const Row kRows[] = {
    // KP105: numeric priorities out of numeric order as text.
    {"KP105", {"<package id=\"a\" priority=\"100\"/>", "<package id=\"b\" priority=\"50\"/>", "<package id=\"c\" priority=\"9\"/>"}, true},
    {"KP105", {"<package id=\"a\"/>", "<package id=\"b\" priority=\"100\"/>"}, true},  // the default 50
    {"KP105", {"<package id=\"a\" priority=\"10\"/>", "<package id=\"b\" priority=\"50\"/>", "<package id=\"c\" priority=\"90\"/>"}},
    {"KP105", {"<package id=\"a\" priority=\"05\"/>", "<package id=\"b\" priority=\"10\"/>", "<package id=\"c\" priority=\"50\"/>"}},
    // "05" sorts before "10" and "5" after it.
    {"KP105", {"<package id=\"a\" priority=\"05\"/>", "<package id=\"b\" priority=\"10\"/>", "<package id=\"c\" priority=\"5\"/>"}, true},
    {"KP105", {"<package id=\"a\" priority=\"early\"/>", "<package id=\"b\" priority=\"9\"/>", "<package id=\"c\" priority=\"100x\"/>"}},
    {"KP105", {"<package id=\"a\" priority=\"100\"/>"}},
    // KP106: prerequisites that name no id.
    {"KP106", {"<package id=\"a\" prereq=§\"zz\"/>", "<package id=\"b\" prereq=§\"A\"/>", "<package id=\"c\" prereq=\"a\"/>"}},
    {"KP106", {"<package id=\"a\" prereq=\"\"/>", "<package id=\"b\" prereq=\"a\"/>", "<package prereq=\"b\"/>"}},
    // KP107: prerequisite cycles, each named once.
    {"KP107", {"<package id=\"a\" prereq=§\"b\"/>", "<package id=\"b\" prereq=\"a\"/>"}},
    {"KP107", {"<package id=\"a\" prereq=§\"a\"/>", "<package id=\"b\" prereq=§\"b\"/>"}},
    {"KP107", {"<package id=\"d\" prereq=\"a\"/>", "<package id=\"a\" prereq=§\"b\"/>", "<package id=\"b\" prereq=\"c\"/>",
               "<package id=\"c\" prereq=\"a\"/>"}},
    {"KP107", {"<package id=\"x\"/>", "<package id=\"x\" prereq=§\"x\"/>"}},
    {"KP107", {"<package id=\"a\" prereq=\"b\"/>", "<package id=\"b\" prereq=\"c\"/>", "<package id=\"c\"/>",
               "<package id=\"d\" prereq=\"A\"/>", "<package id=\"A\" prereq=\"d \"/>"}},
    // KP108: names repeated without regard to case.
    {"KP108", {"<package id=\"a\" name=\"Viewer\"/>", "<package id=\"b\" name=§\"VIEWER\"/>", "<package id=\"c\"/>",
               "<§package id=\"d\"/>"}},
    {"KP108", {"<package id=\"a\" name=\"Viewer\"/>", "<package id=\"b\" name=\"Viewer 2\"/>", "<package id=\"c\" name=\"\"/>"}},
    // KP109: ids repeated without regard to case.
    {"KP109", {"<package id=\"a\"/>", "<package id=§\"A\"/>", "<package id=§\"a\"/>"}},
    {"KP109", {"<package id=\"a\"/>", "<package id=\"b\"/>", "<package/>", "<package id=\"\"/>", "<package id=\"a \"/>"}},
};

class PackageSetRules : public LintTest {};

TEST_F(PackageSetRules, NameEachTrapAtItsPlaceAndNothingCloseToIt) {
  for (const Row& row : kRows) {
    std::vector<std::u16string> files;
    std::vector<std::string> expected;
    std::string shown;
    for (std::size_t i = 0; i < row.packages.size(); ++i) {
      const Marked marked = Unmark(row.packages[i]);
      files.push_back(AddPackage(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i)), marked.Text));
      for (const std::string& place : marked.Places) expected.push_back(row.code + (" " + std::to_string(i) + " " + place));
      shown += std::string(row.packages[i]) + "\n";
    }
    if (row.treeWide) expected.push_back(row.code + std::string(" tree 0:0"));
    const std::vector<LintFinding> findings = Lint(files);
    std::vector<std::string> got;
    for (const std::string& line : Outline(findings, files)) {
      if (line.rfind(row.code, 0) == 0) got.push_back(line);
    }
    EXPECT_EQ(got, expected) << shown << "found:\n" << Listing(findings);
  }
}

TEST_F(PackageSetRules, MessagesNameThePackagesInvolved) {
  struct MessageRow {
    const char* code;
    std::vector<const char*> packages;
    const char* part;
  };
  const MessageRow rows[] = {
      {"KP105",
       {"<package id=\"a\" priority=\"100\"/>", "<package id=\"b\" priority=\"50\"/>", "<package id=\"c\" priority=\"9\"/>",
        "<package id=\"d\" priority=\"9\"/>"},
       "Korvel orders 100 (\"a\"), 50 (\"b\"), 9 (\"c\", \"d\")"},
      {"KP105",
       {"<package id=\"a\" priority=\"10\"/>", "<package id=\"b\" priority=\"20\"/>", "<package id=\"c\" priority=\"100\"/>"},
       // The order is the system's string comparison of the captions: "10;" before "100;" before
       // "20;", so 10 stays in place and only 100 and 20 are named.
       "Korvel orders 100 (\"c\"), 20 (\"b\"); give"},
      {"KP106", {"<package id=\"Base\"/>", "<package id=\"b\" prereq=\"base\"/>"}, "\"Base\" differs only in letter case"},
      {"KP107", {"<package id=\"a\" prereq=\"b\"/>", "<package id=\"b\" prereq=\"c\"/>", "<package id=\"c\" prereq=\"a\"/>"},
       "\"a\" -> \"b\" -> \"c\" -> \"a\""},
      {"KP107", {"<package id=\"a\" prereq=\"a\"/>"}, "\"a\" is its own prerequisite"},
      {"KP108", {"<package id=\"a\" name=\"Viewer\"/>", "<package id=\"b\" name=\"viewer\"/>"},
       "\"viewer\" is already used by \"a\" (\"C:\\Setup\\P0\\package.xml\")"},
      {"KP109", {"<package id=\"a\"/>", "<package id=\"A\"/>"}, "(as \"a\")"},
  };
  for (const MessageRow& row : rows) {
    std::vector<std::u16string> files;
    for (std::size_t i = 0; i < row.packages.size(); ++i) {
      files.push_back(AddPackage(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i)), row.packages[i]));
    }
    const std::vector<LintFinding> findings = Lint(files);
    bool found = false;
    for (const LintFinding& f : findings) found = found || (f.Code == row.code && f.Message.find(row.part) != std::string::npos);
    EXPECT_TRUE(found) << row.code << " with " << row.part << "\nfound:\n" << Listing(findings);
  }
}

}  // namespace
