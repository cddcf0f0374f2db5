/*
 * Tests for the wildcard matching and the file search, each run against a FakePlatform that
 * ScopedPlatform installs for the test's scope. A test fills the fake file system with files,
 * directories and directory links, calls FindFiles, and compares the results it appended, joined
 * one per line, with the expected list. The expected lists show that each folder is read in
 * listing order, and that the search descends into a subdirectory at the point where it is listed.
 * They also show that directories reached again through links are skipped, and that the search
 * uses an explicit walk rather than one call frame per level.
 */
#include <gtest/gtest.h>

#include "installer/startup/file_search.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace {

// Ends every path, the last one included, with a newline, so an empty list gives an empty string
// and a failure message shows the whole list.
std::string Joined(const std::vector<std::u16string>& paths) {
  std::string out;
  for (const auto& p : paths) out += ToUtf8(p) + "\n";
  return out;
}

TEST(WildcardMatch, MatchesWholeNamesAgainstTheMask) {
  struct Row {
    std::u16string name;
    std::u16string mask;
    bool ignoreCase;
    bool matches;
  };
  // The mask must cover the whole name: "*" matches any run of units, the empty run included, and
  // "?" matches exactly one unit. Ignoring case also folds non-ASCII letters, as in "ÄPFEL.XML",
  // and a "*" in the name is matched by the mask's own "*" taking the empty run.
  const Row rows[] = {
      {u"package.xml", u"package.xml", true, true},
      {u"Package.XML", u"package.xml", true, true},
      {u"Package.XML", u"package.xml", false, false},
      {u"package.xml.bak", u"package.xml", true, false},
      {u"my-package.xml", u"package.xml", true, false},
      {u"package.xm", u"package.xml", true, false},
      {u"deutsch.xml", u"*.xml", true, true},
      {u".xml", u"*.xml", true, true},
      {u"xml", u"*.xml", true, false},
      {u"a.xml.txt", u"*.xml", true, false},
      {u"a.xml.xml", u"*.xml", true, true},
      {u"", u"*", true, true},
      {u"", u"", true, true},
      {u"a", u"", true, false},
      {u"", u"?", true, false},
      {u"abc", u"a?c", true, true},
      {u"ac", u"a?c", true, false},
      {u"abbbc", u"a*b*c", true, true},
      {u"abcbxd", u"a*b?d", true, true},
      {u"abcbd", u"a*b?d", true, false},
      {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*a*a*a*c", true, false},
      {u"ÄPFEL.XML", u"äpfel.xml", true, true},
      {u"x*y", u"x*y", false, true},
      {u"file.txt", u"file.txt*", true, true},
  };
  FakePlatform machine;
  ScopedPlatform use(machine);
  for (const Row& row : rows) {
    EXPECT_EQ(WildcardMatch(row.name, row.mask, row.ignoreCase), row.matches)
        << "name \"" << ToUtf8(row.name) << "\" mask \"" << ToUtf8(row.mask) << "\" ignore case " << row.ignoreCase;
  }
}

TEST(FindFiles, ListsMatchesDepthFirstInListingOrder) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.AddFile(u"D:\\Setup\\package.xml", "");
  machine.AddFile(u"D:\\Setup\\A\\package.xml", "");
  machine.AddFile(u"D:\\Setup\\B\\package.xml", "");
  machine.AddFile(u"D:\\Setup\\B\\Sub\\Deeper\\Package.XML", "");
  machine.AddFile(u"D:\\Setup\\B\\package.xml.bak", "");
  machine.AddFile(u"D:\\Setup\\B\\my-package.xml", "");
  // This file sits inside a directory named package.xml, and only the file is expected, so a
  // directory whose name fits the mask is not itself reported.
  machine.AddFile(u"D:\\Setup\\C\\package.xml\\package.xml", "");  // a directory of that name
  machine.AddDirectory(u"D:\\Setup\\Empty");
  // FindFiles appends to the vector without clearing it, so "kept" must stay first.
  std::vector<std::u16string> found{u"kept"};
  // The mask is upper case yet matches "package.xml" and "Package.XML", so case is ignored. The
  // empty folder and the near-miss names add nothing.
  FindFiles(u"D:\\Setup", true, found, u"PACKAGE.XML");
  EXPECT_EQ(Joined(found),
            "kept\n"
            "D:\\Setup\\A\\package.xml\n"
            "D:\\Setup\\B\\package.xml\n"
            "D:\\Setup\\B\\Sub\\Deeper\\Package.XML\n"
            "D:\\Setup\\C\\package.xml\\package.xml\n"
            "D:\\Setup\\package.xml\n");
}

TEST(FindFiles, StaysInTheFolderWhenNotRecursive) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.AddFile(u"C:\\Setup\\translation\\english.xml", "");
  machine.AddFile(u"C:\\Setup\\translation\\Deutsch.XML", "");
  machine.AddFile(u"C:\\Setup\\translation\\readme.txt", "");
  machine.AddFile(u"C:\\Setup\\translation\\old\\french.xml", "");
  machine.AddDirectory(u"C:\\Setup\\translation\\folder.xml");
  std::vector<std::u16string> found;
  // The start path ends in a backslash, yet the results have single separators. Without recursion
  // old\french.xml is skipped, and so is the directory folder.xml.
  FindFiles(u"C:\\Setup\\translation\\", false, found, u"*.xml");
  EXPECT_EQ(Joined(found), "C:\\Setup\\translation\\Deutsch.XML\nC:\\Setup\\translation\\english.xml\n");
}

TEST(FindFiles, FindsNothingWhereThereIsNothing) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.AddFile(u"C:\\Setup\\file.xml", "");
  // An empty start, a missing directory and a start that is a file all give no results, rather
  // than an error.
  for (const std::u16string start : {u"", u"C:\\Missing", u"C:\\Setup\\file.xml"}) {
    std::vector<std::u16string> found;
    FindFiles(start, true, found, u"*");
    EXPECT_TRUE(found.empty()) << "start \"" << ToUtf8(start) << "\": " << Joined(found);
  }
}

TEST(FindFiles, SearchesEachDirectoryOnceWhateverLinksLeadToIt) {
  struct Link {
    std::u16string path;
    std::u16string target;
  };
  struct Row {
    const char* name;
    std::vector<Link> links;
    std::string expected;
  };
  const std::string plain = "C:\\Setup\\A\\package.xml\nC:\\Setup\\B\\package.xml\nC:\\Setup\\package.xml\n";
  // Each row adds links to the same tree. A link into the tree leads to folders searched already
  // and adds nothing. In "ahead", B is first reached as A\ahead, so its file is reported under
  // that path and B itself is then skipped. C:\Shared is searched only through the first link that
  // reaches it. A dangling link is ignored.
  const Row rows[] = {
      {"back to the top", {{u"C:\\Setup\\A\\back", u"C:\\Setup"}}, plain},
      {"to itself", {{u"C:\\Setup\\A\\self", u"C:\\Setup\\A"}}, plain},
      {"to a link that leads back", {{u"C:\\Setup\\A\\one", u"C:\\Setup\\B\\two"}, {u"C:\\Setup\\B\\two", u"C:\\Setup"}},
       plain},
      {"outside the tree, twice",
       {{u"C:\\Setup\\A\\shared", u"C:\\Shared"}, {u"C:\\Setup\\B\\shared again", u"C:\\Shared"}},
       "C:\\Setup\\A\\package.xml\nC:\\Setup\\A\\shared\\package.xml\nC:\\Setup\\B\\package.xml\n"
       "C:\\Setup\\package.xml\n"},
      {"ahead, to a folder of the tree searched later", {{u"C:\\Setup\\A\\ahead", u"C:\\Setup\\B"}},
       "C:\\Setup\\A\\ahead\\package.xml\nC:\\Setup\\A\\package.xml\nC:\\Setup\\package.xml\n"},
      {"to nowhere", {{u"C:\\Setup\\A\\dangling", u"C:\\Nowhere"}}, plain},
  };
  // A fresh machine for each row keeps one row's links out of the next.
  for (const Row& row : rows) {
    FakePlatform machine;
    ScopedPlatform use(machine);
    machine.AddFile(u"C:\\Setup\\A\\package.xml", "");
    machine.AddFile(u"C:\\Setup\\package.xml", "");
    machine.AddFile(u"C:\\Setup\\B\\package.xml", "");
    machine.AddFile(u"C:\\Shared\\package.xml", "");
    for (const Link& link : row.links) machine.AddDirectoryLink(link.path, link.target);
    std::vector<std::u16string> found;
    FindFiles(u"C:\\Setup\\", true, found, u"package.xml");
    EXPECT_EQ(Joined(found), row.expected) << "a link " << row.name;
  }
}

// Asking a directory for its identity is a device request on Windows: a tree without links,
// where no directory can be reached twice, is searched without one.
class IdentityCountingMachine : public FakePlatform {
public:
  // Counts each identity request and then answers it as the plain fake would.
  std::u16string DirectoryIdentity(const std::u16string& path) override {
    ++Requests;
    return FakePlatform::DirectoryIdentity(path);
  }
  int Requests = 0;
};

TEST(FindFiles, AsksForIdentitiesOnlyOnceALinkShowsUp) {
  IdentityCountingMachine machine;
  ScopedPlatform use(machine);
  for (const char16_t* file : {u"C:\\Setup\\A\\package.xml", u"C:\\Setup\\B\\C\\package.xml", u"C:\\Setup\\D\\x.txt"})
    machine.AddFile(file, "");
  std::vector<std::u16string> found;
  FindFiles(u"C:\\Setup", true, found, u"package.xml");
  EXPECT_EQ(found.size(), 2u);
  // No links in the tree, so no directory was asked for its identity.
  EXPECT_EQ(machine.Requests, 0);

  // A link in the last folder: every folder searched before it is asked then, once.
  machine.AddDirectoryLink(u"C:\\Setup\\D\\back", u"C:\\Setup");
  found.clear();
  FindFiles(u"C:\\Setup", true, found, u"package.xml");
  EXPECT_EQ(found.size(), 2u);
  // Five directories are asked once the link turns up, and the sixth request is for the link
  // itself.
  EXPECT_EQ(machine.Requests, 6) << "Setup, A, B, C and D, then the link";
}

// A tree deeper than any call stack would hold one frame per level: every directory holds
// one directory "d"; the bottom one and the top one hold package.xml.
class DeepMachine : public FakePlatform {
public:
  static constexpr std::size_t kDepth = 20000;
  std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::u16string& directory) override {
    // Each level adds the two units "d\" to the path. For example, "C:\Deep\d\" has 10 units, and
    // (10 - 8) / 2 gives depth 1.
    const std::size_t depth = (directory.size() - kRoot.size()) / 2;
    // "." and ".." are listed as directories, as a real listing would list them; the search has to
    // pass over them, or it would never end.
    std::vector<DirectoryEntry> entries{{u".", true, false}, {u"..", true, false}};
    if (depth < kDepth) entries.push_back({u"d", true, false});
    if (depth == 0 || depth == kDepth) entries.push_back({u"package.xml", false, false});
    return entries;
  }
  // The identity depends only on the path's length, so every level looks like a distinct directory
  // and none is skipped as already searched.
  std::u16string DirectoryIdentity(const std::u16string& path) override {
    return FromUtf8(std::to_string(path.size()));
  }
  static inline const std::u16string kRoot = u"C:\\Deep\\";
};

void SearchDeepTree(std::vector<std::u16string>& found) {
  DeepMachine machine;
  ScopedPlatform use(machine);
  FindFiles(DeepMachine::kRoot, true, found, u"package.xml");
}

TEST(FindFiles, WalksVeryDeepTreesInOrder) {
  std::vector<std::u16string> found;
#if !defined(_WIN32)
  // On a small stack, so that one frame per level would overflow it.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 256 KiB cannot hold 20000 nested frames of any real size, so recursion per level would crash
  // this thread.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* out) -> void* {
                  SearchDeepTree(*static_cast<std::vector<std::u16string>*>(out));
                  return nullptr;
                },
                &found),
            0);
  // Joining before the checks makes the vector's contents complete before they are read.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
#else
  SearchDeepTree(found);
#endif
  ASSERT_EQ(found.size(), 2u);
  std::u16string bottom = DeepMachine::kRoot;
  for (std::size_t i = 0; i < DeepMachine::kDepth; ++i) bottom += u"d\\";
  // EXPECT_TRUE is used instead of EXPECT_EQ so that a failure reports only the length, not a path
  // of some 40000 units.
  EXPECT_TRUE(found[0] == bottom + u"package.xml") << "first result has " << found[0].size() << " units";
  EXPECT_EQ(ToUtf8(found[1]), "C:\\Deep\\package.xml");
}

}  // namespace
