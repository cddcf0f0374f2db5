#include <gtest/gtest.h>

#include "installer/startup/file_search.h"
#include "installer/startup/tree_listing.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// The listing as the package search leaves it behind on a small tree.
class TreeListingTest : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform scoped{machine};
  TreeListing listing;

  TreeListingTest() {
    machine.AddFile(u"C:\\Setup\\Office\\package.xml", "<package/>");
    machine.AddFile(u"C:\\Setup\\Office\\Setup.EXE", "MZ");
    machine.AddFile(u"C:\\Setup\\Office\\x86\\setup.exe", "MZ");
    machine.AddDirectory(u"C:\\Setup\\Office\\empty");
    machine.AddFile(u"C:\\Setup\\Umlaut\\Prüfung.exe", "MZ");
    machine.AddFile(u"C:\\Outside\\tool.exe", "MZ");
    machine.AddDirectoryLink(u"C:\\Setup\\Office\\loop", u"C:\\Setup");
    std::vector<std::u16string> files;
    FindFiles(u"C:\\Setup", true, files, u"package.xml", &listing);
  }
};

TEST_F(TreeListingTest, AnswersOnlyWhatTheListingSettles) {
  const struct {
    std::u16string path;
    bool missing;
  } rows[] = {
      {u"C:\\Setup\\Office\\missing.exe", true},
      {u"c:\\SETUP\\office\\MISSING.exe", true},         // ASCII letters in any case
      {u"C:\\Setup\\Office\\x64\\setup.exe", true},     // no such folder
      {u"C:\\Setup\\Office\\x86\\other.exe", true},     // the deepest listed folder decides
      {u"C:\\Setup\\Office\\empty\\setup.exe", true},
      {u"C:\\Setup\\Office\\setup.exe", false},         // there, in another case
      {u"C:\\Setup\\Office\\x86\\setup.exe", false},
      {u"C:\\Setup\\Office\\package.xml\\a.exe", false},  // a file on the way: the system decides
      {u"C:\\Setup\\Office\\loop\\Office\\gone.exe", false},  // a link searched only once
      {u"C:\\Setup\\Office\\x64\\..\\setup.exe", false},
      {u"C:\\Setup\\Office\\.\\missing.exe", false},
      {u"C:\\Setup\\Office\\missing.exe.", false},      // trailing dots and spaces are dropped
      {u"C:\\Setup\\Office\\missing.exe ", false},
      {u"C:\\Setup\\Office\\SETUP~1.EXE", false},       // a short name the listing does not show
      {u"C:\\Setup\\Office\\missing.exe:stream", false},
      {u"C:\\Setup\\Office\\*.exe", false},
      {u"C:\\Setup\\Office/missing.exe", false},
      {u"C:\\Setup\\Office\\\\missing.exe", false},
      {u"C:\\Setup\\Office\\", false},
      {u"C:\\Setup\\Office\\Prüfung.exe", false},       // letters beyond ASCII
      {u"C:\\Setup\\Umlaut\\missing.exe", false},       // a folder holding such names
      {u"C:\\Outside\\missing.exe", false},             // not searched
      {u"missing.exe", false},
      {u"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(listing.CertainlyMissing(row.path), row.missing) << ToUtf8(row.path);
}

TEST_F(TreeListingTest, NeverCallsPresentWhatTheFileSystemFinds) {
  // Every path the machine holds, asked in several spellings, is never called missing.
  for (const std::u16string path : {u"C:\\Setup\\Office\\Setup.EXE", u"C:\\Setup\\Office\\x86\\setup.exe",
                                    u"C:\\Setup\\Office\\package.xml", u"C:\\Setup\\Umlaut\\Prüfung.exe"}) {
    ASSERT_TRUE(machine.FileExists(path));
    std::u16string upper = path, lower = path;
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    for (const std::u16string& spelling : {path, upper, lower})
      EXPECT_FALSE(listing.CertainlyMissing(spelling)) << ToUtf8(spelling);
  }
}

TEST(TreeListing, AnEmptyListingSettlesNothing) {
  TreeListing listing;
  EXPECT_FALSE(listing.CertainlyMissing(u"C:\\Setup\\missing.exe"));
}

TEST(TreeListing, TwoSpellingsOfOneFolderKeepTheNamesOfBoth) {
  // On a file system that tells case apart, "Pkg" and "pkg" are two folders; neither's names may
  // be lost.
  TreeListing listing;
  listing.Record(u"C:\\Setup\\Pkg\\", {{u"a.exe", false, false}});
  listing.Record(u"C:\\Setup\\pkg\\", {{u"b.exe", false, false}});
  EXPECT_FALSE(listing.CertainlyMissing(u"C:\\Setup\\pkg\\a.exe"));
  EXPECT_FALSE(listing.CertainlyMissing(u"C:\\Setup\\Pkg\\b.exe"));
  EXPECT_TRUE(listing.CertainlyMissing(u"C:\\Setup\\PKG\\c.exe"));
}

}  // namespace
