#include "installer/startup/package_loader.h"

#include "installer/startup/file_search.h"
#include "installer/startup/load_trace.h"
#include "installer/startup/tests/loader_fixture.h"
#include "installer/startup/tree_listing.h"

#include <limits>
#include <optional>

namespace {

using PackageLoaderTest = LoaderTest;

std::vector<std::u16string> Paths(const ListModel& view) {
  std::vector<std::u16string> out;
  for (int i = 0; i < view.Count(); ++i) out.push_back(view.Row(i).Path());
  return out;
}

TEST(ReplaceIgnoringCase, FindsEveryOccurrenceInAnyCaseOnce) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const struct {
    std::u16string text, pattern, replacement, expected;
  } rows[] = {
      {u"%App%\\x;%APP%\\y", u"%app%\\", u"C:\\A\\", u"C:\\A\\x;C:\\A\\y"},
      {u"%app%%app%", u"%app%", u"%app%", u"%app%%app%"},  // the replacement is not searched again
      {u"aaa", u"aa", u"b", u"ba"},
      {u"%ÄRGER%", u"%ärger%", u"x", u"x"},
      {u"short", u"longer pattern", u"x", u"short"},
      {u"text", u"", u"x", u"text"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ToUtf8(ReplaceIgnoringCase(row.text, row.pattern, row.replacement)), ToUtf8(row.expected)) << ToUtf8(row.text);
}

// Every text of up to seven units over an alphabet whose units share their low byte (% and
// U+0125), against replacing what std::u16string::find finds: the search may skip ahead, but
// never past an occurrence.
TEST(ReplaceIgnoringCase, FindsWhatAPlainSearchFinds) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const std::u16string alphabet = u"%\u0125x";
  const std::u16string needles[] = {u"%x%", u"%\u0125", u"x%x", u"%%", u"\u0125x\u0125%"};
  for (const std::u16string& needle : needles) {
    for (int length = 0; length <= 7; ++length) {
      int texts = 1;
      for (int k = 0; k < length; ++k) texts *= 3;
      for (int code = 0; code < texts; ++code) {
        std::u16string text;
        for (int k = 0, rest = code; k < length; ++k, rest /= 3) text += alphabet[rest % 3];
        std::u16string expected;
        std::size_t from = 0;
        for (std::size_t at = text.find(needle); at != std::u16string::npos; at = text.find(needle, from)) {
          expected += text.substr(from, at - from) + u"#";
          from = at + needle.size();
        }
        expected += text.substr(from);
        ASSERT_EQ(ToUtf8(ReplaceIgnoringCase(text, needle, u"#")), ToUtf8(expected))
            << ToUtf8(text) << " / " << ToUtf8(needle);
      }
    }
  }
}

// The path as written is lowered before environment references are expanded and before the
// package's directory (as discovery spelled it) is put in front; placeholders are part of the
// written text and so end up lowered too.
TEST(ReplaceIgnoringCase, GivesNothingWhenTheResultWouldPassTheLimit) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const struct {
    std::u16string text, pattern, replacement;
    std::size_t limit;
    std::optional<std::u16string> expected;
  } rows[] = {
      {u"a%X%b%x%", u"%x%", u"12345", 12, u"a12345b12345"},  // exactly the limit
      {u"a%X%b%x%", u"%x%", u"12345", 11, std::nullopt},
      {u"a%x%b%x%", u"%x%", u"", 2, u"ab"},                   // shrinking fits a limit below the text
      {u"a%x%b%x%", u"%x%", u"", 1, std::nullopt},
      {u"no pattern here", u"%x%", u"y", 15, u"no pattern here"},
      {u"no pattern here", u"%x%", u"y", 14, std::nullopt},  // the text itself is too long
      {u"text", u"", u"x", 4, u"text"},
      {u"text", u"", u"x", 3, std::nullopt},
      {u"%v%%v%%v%", u"%v%", u"%v%%v%", 18, u"%v%%v%%v%%v%%v%%v%"},
      {u"%v%%v%%v%", u"%v%", u"%v%%v%", 17, std::nullopt},
  };
  for (const auto& row : rows) {
    const std::optional<std::u16string> got = ReplaceIgnoringCase(row.text, row.pattern, row.replacement, row.limit);
    EXPECT_EQ(got.has_value(), row.expected.has_value()) << ToUtf8(row.text) << ", limit " << row.limit;
    if (got && row.expected) {
      EXPECT_EQ(ToUtf8(*got), ToUtf8(*row.expected)) << ToUtf8(row.text) << ", limit " << row.limit;
    }
  }
}

// The stages share one lowered text, which must follow every replacement: each row is also
// checked against the stages applied one by one.
TEST(ReplaceAllIgnoringCase, GivesWhatTheStagesGiveOneAfterAnother) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  using Stages = std::vector<std::pair<std::u16string, std::u16string>>;
  const struct {
    std::u16string text;
    Stages stages;
    std::size_t limit;
    std::optional<std::u16string> expected;
  } rows[] = {
      // a later pattern is found in an earlier replacement, in any case
      {u"x=%V%;", {{u"%v%", u"%PACKAGE%\\a"}, {u"%package%\\", u"C:\\P\\"}}, 100, u"x=C:\\P\\a;"},
      {u"%a%%b%", {{u"%a%", u"%B%"}, {u"%b%", u"z"}}, 100, u"zz"},
      // a replacement that is no longer found in its own case
      {u"%Ärger%|%ärger%", {{u"%ÄRGER%", u"Ö"}, {u"ö", u"o"}}, 100, u"o|o"},
      {u"%v%", {{u"%v%", u"%w%%w%"}, {u"%w%", u"1234"}}, 8, u"12341234"},
      {u"%v%", {{u"%v%", u"%w%%w%"}, {u"%w%", u"1234"}}, 7, std::nullopt},  // the second stage passes it
      {u"no pattern here", {{u"%x%", u"y"}}, 14, std::nullopt},           // the text itself is too long
      {u"text", {{u"", u"x"}, {u"T", u"s"}}, 4, u"sexs"},                   // an empty pattern changes nothing
      {u"text", {}, 4, u"text"},
  };
  for (const auto& row : rows) {
    std::optional<std::u16string> oneByOne = row.text;
    for (const auto& [pattern, replacement] : row.stages)
      if (oneByOne) oneByOne = ReplaceIgnoringCase(*oneByOne, pattern, replacement, row.limit);
    const std::optional<std::u16string> got = ReplaceAllIgnoringCase(row.text, row.stages, row.limit);
    ASSERT_EQ(got.has_value(), row.expected.has_value()) << ToUtf8(row.text) << ", limit " << row.limit;
    EXPECT_EQ(oneByOne.has_value(), row.expected.has_value()) << ToUtf8(row.text) << ", limit " << row.limit;
    if (got) {
      EXPECT_EQ(ToUtf8(*got), ToUtf8(*row.expected)) << ToUtf8(row.text);
      if (oneByOne) {
        EXPECT_EQ(ToUtf8(*got), ToUtf8(*oneByOne)) << ToUtf8(row.text);
      }
    }
  }
}

// Many stages over texts rich in '%': the stages passed over for a token the text does not hold
// must give what the stages give one after another.
TEST(ReplaceAllIgnoringCase, PassesOverOnlyStagesThatCannotMatch) {
  FakePlatform machine;
  ScopedPlatform scoped(machine);
  const std::u16string alphabet = u"%aAb";
  const std::vector<std::u16string> patterns{u"%a%", u"%b%", u"%%", u"%ab%", u"%A%b", u"a%", u"%"};
  const std::vector<std::u16string> replacements{u"%b%", u"", u"%a%%", u"x%", u"%ab%", u"b"};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    for (std::uint32_t k = next(12); k > 0; --k) text += alphabet[next(4)];
    std::vector<std::pair<std::u16string, std::u16string>> stages;
    for (std::uint32_t k = next(6); k > 0; --k)
      stages.emplace_back(patterns[next(static_cast<std::uint32_t>(patterns.size()))],
                          replacements[next(static_cast<std::uint32_t>(replacements.size()))]);
    const std::size_t limit = 6 + next(30);
    std::optional<std::u16string> oneByOne = text;
    for (const auto& [pattern, replacement] : stages)
      if (oneByOne) oneByOne = ReplaceIgnoringCase(*oneByOne, pattern, replacement, limit);
    if (oneByOne && oneByOne->size() > limit) oneByOne.reset();  // also without any stage
    const std::optional<std::u16string> got = ReplaceAllIgnoringCase(text, stages, limit);
    ASSERT_EQ(got.has_value(), oneByOne.has_value()) << ToUtf8(text) << ", limit " << limit;
    if (got) {
      ASSERT_EQ(ToUtf8(*got), ToUtf8(*oneByOne)) << ToUtf8(text);
    }
  }
}

TEST(PackageTextLimit, IsAFixedMinimumOrAMultipleOfTheFile) {
  const struct {
    std::size_t length, expected;
  } rows[] = {
      {0, kPackageTextMinimumLimit},
      {1000, kPackageTextMinimumLimit},
      {kPackageTextMinimumLimit / kPackageTextGrowth, kPackageTextMinimumLimit},
      {kPackageTextMinimumLimit / kPackageTextGrowth + 1, kPackageTextMinimumLimit + kPackageTextGrowth},
      {std::size_t{3} << 20, (std::size_t{3} << 20) * kPackageTextGrowth},
      {std::numeric_limits<std::size_t>::max() / 2, std::numeric_limits<std::size_t>::max()},  // no overflow
  };
  for (const auto& row : rows) EXPECT_EQ(PackageTextLimit(row.length), row.expected) << row.length;
}

TEST_F(PackageLoaderTest, RewritesPlaceholdersInTheirOrderAndLowersPaths) {
  machine.AddFile(u"C:\\mine\\setup.exe", "x");
  machine.AddFile(u"C:\\Setup\\Tools\\x.exe", "x");
  machine.AddFile(u"C:\\Setup\\pkg\\sub\\x64.msi", "x");
  machine.AddFile(u"C:\\Setup\\pkg\\Local.exe", "x");
  AddText(u"C:\\Setup\\pkg\\package.xml",
          "<package id=\"p\" name=\"P\">\r\n"
          "<variable name=\"app\" value=\"C:\\Mine\"/>\r\n"
          "<install>\r\n"
          "<cmd name=\"var\" path=\"%app%\\setup.exe\"/>\r\n"
          "<cmd name=\"dir\" path=\"%Package%\\sub\\%ARCH%.msi\"/>\r\n"
          "<cmd name=\"rel\" path=\"Local.EXE\"/>\r\n"
          "</install></package>");
  AddText(u"C:\\Setup\\other\\package.xml",
          "<package id=\"o\" name=\"O\"><install><cmd path=\"%App%\\Tools\\x.exe\"/></install></package>");
  LoadPackage(u"C:\\Setup\\pkg\\package.xml", lists);
  LoadPackage(u"C:\\Setup\\other\\package.xml", lists);
  EXPECT_EQ(Paths(lists.InstallListDetail),
            (std::vector<std::u16string>{u"c:\\mine\\setup.exe", u"c:\\setup\\pkg\\sub\\x64.msi",
                                         u"C:\\Setup\\pkg\\local.exe", u"c:\\setup\\tools\\x.exe"}));
}

TEST_F(PackageLoaderTest, LeavesAnAppReferenceWithoutBackslashToTheEnvironment) {
  machine.AddFile(u"C:\\Env\\x.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"A\"><install><cmd path=\"%app%x.exe\"/></install></package>");
  LoadPackage(u"C:\\Setup\\a\\package.xml", lists);
  EXPECT_EQ(lists.InstallListDetail.Count(), 0);  // %app% is no variable of this machine
  machine.SetEnvironment(u"app", u"C:\\Env\\");
  LoadPackage(u"C:\\Setup\\a\\package.xml", lists);
  EXPECT_EQ(Paths(lists.InstallListDetail), (std::vector<std::u16string>{u"C:\\Env\\x.exe"}));
}

TEST_F(PackageLoaderTest, ProgramFilesPointAtTheNativeFolderUnderWow64) {
  machine.AddFile(u"C:\\Program Files\\Tool\\t.exe", "x");
  machine.AddFile(u"C:\\Program Files (x86)\\Tool\\t.exe", "x");
  AddText(u"C:\\Setup\\t\\package.xml",
          "<package id=\"t\" name=\"T\"><install><cmd path=\"%ProgramFiles%\\Tool\\t.exe\"/></install></package>");
  LoadPackage(u"C:\\Setup\\t\\package.xml", lists);
  machine.Wow64 = true;
  LoadPackage(u"C:\\Setup\\t\\package.xml", lists);
  EXPECT_EQ(Paths(lists.InstallListDetail),
            (std::vector<std::u16string>{u"C:\\Program Files (x86)\\tool\\t.exe", u"C:\\Program Files\\tool\\t.exe"}));
}

TEST_F(PackageLoaderTest, ListsCommandsForTheirArchitectureOnly) {
  machine.AddFile(u"C:\\Setup\\a\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml",
          "<package id=\"a\" name=\"A\"><install>"
          "<cmd name=\"x64\" arch=\"x64\" path=\"s.exe\"/><cmd name=\"X64\" arch=\"X64\" path=\"s.exe\"/>"
          "<cmd name=\"x86\" arch=\"x86\" path=\"s.exe\"/><cmd name=\"any\" arch=\"*\" path=\"s.exe\"/>"
          "<cmd name=\"none\" path=\"s.exe\"/><cmd name=\"missing\" path=\"gone.exe\"/>"
          "<cmd name=\"dir\" path=\"C:\\Setup\\a\"/></install></package>");
  LoadPackage(u"C:\\Setup\\a\\package.xml", lists);
  EXPECT_EQ(Column(lists.InstallListDetail, SubItem::Name), (std::vector<std::u16string>{u"x64", u"X64", u"any", u"none"}));
}

TEST_F(PackageLoaderTest, TheSearchsListingSparesQuestionsAboutMissingInstallersOnly) {
  machine.AddFile(u"C:\\Setup\\a\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml",
          "<package id=\"a\" name=\"A\"><install>"
          "<cmd name=\"there\" path=\"S.exe\"/><cmd name=\"gone\" path=\"gone.exe\"/>"
          "<cmd name=\"sub\" path=\"x64\\s.exe\"/><cmd name=\"up\" path=\"..\\a\\s.exe\"/>"
          "<cmd name=\"abs\" path=\"C:\\Setup\\a\\s.exe\"/><cmd name=\"far\" path=\"C:\\Other\\s.exe\"/>"
          "</install></package>");
  TreeListing listing;
  std::vector<std::u16string> files;
  FindFiles(u"C:\\Setup", true, files, u"package.xml", &listing);
  ASSERT_EQ(files.size(), 1u);
  SelectionLists without;
  machine.AskedToExist.clear();
  LoadPackage(files[0], without);
  const std::vector<std::u16string> everyPath = machine.AskedToExist;

  machine.AskedToExist.clear();
  SelectionLists with;
  LoadPackage(files[0], with, &listing);
  EXPECT_EQ(Column(with.InstallListDetail, SubItem::Name), Column(without.InstallListDetail, SubItem::Name));
  // "up" is not listed either way: the fake machine resolves no "..".
  EXPECT_EQ(Column(with.InstallListDetail, SubItem::Name), (std::vector<std::u16string>{u"there", u"abs"}));
  EXPECT_EQ(everyPath.size(), 6u);
  EXPECT_EQ(machine.AskedToExist, (std::vector<std::u16string>{u"C:\\Setup\\a\\s.exe", u"C:\\Setup\\a\\..\\a\\s.exe",
                                                               u"c:\\setup\\a\\s.exe", u"c:\\other\\s.exe"}));
}

// Every reason as one line: "file: why" for a package, "file #n name (path): why" for a command.
class RecordingTrace : public LoadTrace {
public:
  std::vector<std::u16string> Lines;
  void PackageLeftOut(const std::u16string& fileName, const std::u16string& reason) override {
    Lines.push_back(fileName + u": " + reason);
  }
  void CommandLeftOut(const std::u16string& fileName, int command, const std::u16string& name,
                      const std::u16string& path, const std::u16string& reason) override {
    Lines.push_back(fileName + u" #" + FromUtf8(std::to_string(command)) + u" " + name + u" (" + path + u"): " + reason);
  }
};

TEST_F(PackageLoaderTest, TellsATraceWhatItLeavesOutAndWhy) {
  machine.AddFile(u"C:\\Setup\\p\\s.exe", "x");
  const struct {
    std::string markup;
    std::u16string line;  // empty: nothing left out
  } rows[] = {
      {"<package name=\"P\"><install><cmd path=\"s.exe\"/></install></package>", u""},
      {"<?xml version=\"1.0\"?><package name=\"P\"/>", u"C:\\Setup\\p\\package.xml: the package has no install element"},
      {"", u"C:\\Setup\\p\\package.xml: the file holds no element"},
      {"<package name=\"P\"><check type=\"os\" condition=\">=\" value=\"10.0\"/><install/></package>",
       u"C:\\Setup\\p\\package.xml: package check: os 6.1.7601.17514 >= 10.0 is false"},
      {"<package name=\"P\"><install><cmd path=\"s.exe\"/><cmd name=\"Big\" arch=\"IA64\" path=\"s.exe\"/></install></package>",
       u"C:\\Setup\\p\\package.xml #2 Big (C:\\Setup\\p\\s.exe): arch ia64 does not match x64"},
      {"<package name=\"P\"><install><cmd path=\"x64\\setup.exe\"/></install></package>",
       u"C:\\Setup\\p\\package.xml #1 P (C:\\Setup\\p\\x64\\setup.exe): installer file C:\\Setup\\p\\x64\\setup.exe does not exist"},
      {"<package name=\"P\"><install><cmd path=\"s.exe\"><check type=\"file\" condition=\"exist\" path=\"C:\\x.dll\"/></cmd></install></package>",
       u"C:\\Setup\\p\\package.xml #1 P (C:\\Setup\\p\\s.exe): command check: file c:\\x.dll does not exist"},
  };
  for (const auto& row : rows) {
    AddText(u"C:\\Setup\\p\\package.xml", row.markup);
    RecordingTrace trace;
    SelectionLists traced, plain;
    LoadPackage(u"C:\\Setup\\p\\package.xml", traced, nullptr, &trace);
    LoadPackage(u"C:\\Setup\\p\\package.xml", plain);
    const std::vector<std::u16string> expected = row.line.empty() ? std::vector<std::u16string>{}
                                                                   : std::vector<std::u16string>{row.line};
    EXPECT_EQ(trace.Lines, expected) << row.markup;
    EXPECT_EQ(Paths(traced.InstallListDetail), Paths(plain.InstallListDetail)) << row.markup;
  }
}

TEST_F(PackageLoaderTest, FillsBothViewsWithTheDocumentedColumns) {
  machine.AddFile(u"C:\\Setup\\r\\one.exe", "x");
  machine.AddFile(u"C:\\Setup\\r\\two.msi", "x");
  AddText(u"C:\\Setup\\r\\package.xml",
          "<Package ID=\"vc\" name=\"Runtime\" group=\"Laufzeit\" desc=\"C++\" prereq=\"base\">"
          "<Install><CMD path=\"one.exe\" param=\"/q /norestart\" debug=\"1\"/>"
          "<cmd name=\"Second\" path=\"two.msi\" debug=\"YES\"/></Install></Package>");
  LoadPackage(u"C:\\Setup\\r\\package.xml", lists);
  ASSERT_EQ(lists.InstallListDetail.Count(), 2);
  ASSERT_EQ(lists.InstallList.Count(), 1);
  const ListRow& first = lists.InstallListDetail.Row(0);
  EXPECT_EQ(first.Caption, u"50;Laufzeit;vc");
  EXPECT_EQ(first.Group, 0);
  EXPECT_EQ(first.SubItems, (std::array<std::u16string, kSubItemCount>{u"Runtime", u"vc", u"C:\\Setup\\r\\one.exe",
                                                                      u"/q /norestart", u"C++", u"base", u"1"}));
  EXPECT_EQ(lists.InstallListDetail.Row(1).Name(), u"Second");
  EXPECT_EQ(lists.InstallListDetail.Row(1).Debug(), u"yes");
  const ListRow& main = lists.InstallList.Row(0);
  EXPECT_EQ(main.Caption, first.Caption);
  EXPECT_EQ(main.SubItems, first.SubItems);  // the command that created it
  EXPECT_TRUE(main.Checked);
  EXPECT_EQ(lists.InstallList.GroupHeader(0), u"Laufzeit");
}

TEST_F(PackageLoaderTest, ChecksOnlyWhenCheckedIsExactlyOne) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  const struct {
    std::string attribute;
    bool expected;
  } rows[] = {{"", true}, {" checked=\"1\"", true}, {" checked=\"0\"", false}, {" checked=\"yes\"", false},
              {" checked=\"\"", false}, {" checked=\"true\"", false}, {" checked=\"01\"", false}};
  int n = 0;
  for (const auto& row : rows) {
    SelectionLists fresh;
    const std::u16string file = u"C:\\Setup\\c" + FromUtf8(std::to_string(n++)) + u"\\package.xml";
    AddText(file, "<package id=\"c\" name=\"C\"" + row.attribute + "><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
    LoadPackage(file, fresh);
    ASSERT_EQ(fresh.InstallListDetail.Count(), 1) << row.attribute;
    EXPECT_EQ(fresh.InstallListDetail.Checked(0), row.expected) << row.attribute;
    EXPECT_EQ(fresh.InstallList.Checked(0), row.expected) << row.attribute;
  }
}

TEST_F(PackageLoaderTest, OnlyTheLastInstallElementCounts) {
  machine.AddFile(u"C:\\Setup\\p\\a.exe", "x");
  machine.AddFile(u"C:\\Setup\\p\\b.exe", "x");
  AddText(u"C:\\Setup\\p\\package.xml",
          "<package id=\"p\" name=\"P\"><install><cmd name=\"first\" path=\"a.exe\"/></install>"
          "<install><cmd name=\"second\" path=\"b.exe\"/></install></package>");
  LoadPackage(u"C:\\Setup\\p\\package.xml", lists);
  EXPECT_EQ(Column(lists.InstallListDetail, SubItem::Name), (std::vector<std::u16string>{u"second"}));
}

TEST_F(PackageLoaderTest, ASecondPackageWithTheSameNameGivesDetailRowsOnly) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"Runtime\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\b\\package.xml", "<package id=\"b\" name=\"RUNTIME\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  LoadPackage(u"C:\\Setup\\a\\package.xml", lists);
  LoadPackage(u"C:\\Setup\\b\\package.xml", lists);
  EXPECT_EQ(Column(lists.InstallListDetail, SubItem::Id), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(Column(lists.InstallList, SubItem::Id), (std::vector<std::u16string>{u"a"}));
}

TEST_F(PackageLoaderTest, StopsAtTheFirstFailingCheckWithoutShowingLaterOnes) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml",
          "<package id=\"a\" name=\"A\"><check type=\"file\" condition=\"exist\" path=\"C:\\nothing.dll\"/>"
          "<check type=\"os\" condition=\">=\" value=\"5.0\" debug=\"1\"/>"
          "<install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\b\\package.xml",
          "<package id=\"b\" name=\"B\"><install><cmd path=\"C:\\Setup\\s.exe\">"
          "<check type=\"os\" condition=\"==\" value=\"5.0\"/><check type=\"os\" condition=\">=\" value=\"5.0\" debug=\"1\"/>"
          "</cmd></install></package>");
  LoadPackage(u"C:\\Setup\\a\\package.xml", lists);
  LoadPackage(u"C:\\Setup\\b\\package.xml", lists);
  EXPECT_EQ(lists.InstallListDetail.Count(), 0);
  EXPECT_TRUE(machine.Messages.empty());
}

TEST_F(PackageLoaderTest, AnUnreadableDigestFailsItsCheckAndLoadingGoesOn) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  machine.AddFile(u"C:\\Setup\\locked.dll", "x");
  machine.LockForWriting(u"C:\\Setup\\locked.dll");
  AddText(u"C:\\Setup\\a\\package.xml",
          "<package id=\"a\" name=\"A\"><install>"
          "<cmd name=\"md5\" path=\"C:\\Setup\\s.exe\"><check type=\"file\" condition=\"md5\" path=\"C:\\Setup\\locked.dll\" value=\"00\"/></cmd>"
          "<cmd name=\"next\" path=\"C:\\Setup\\s.exe\"/></install></package>");
  RunOptions.DebugMode = true;
  LoadPackage(u"C:\\Setup\\a\\package.xml", lists);
  EXPECT_EQ(Column(lists.InstallListDetail, SubItem::Name), (std::vector<std::u16string>{u"next"}));
  ASSERT_EQ(machine.Messages.size(), 1u);
  EXPECT_NE(machine.Messages[0].Text.find(u"locked.dll"), std::u16string::npos) << ToUtf8(machine.Messages[0].Text);
  EXPECT_EQ(machine.Messages[0].Caption, u"Korvel");
}

TEST_F(PackageLoaderTest, FilesThatNameNothingAddNothing) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\blank\\package.xml", "   \r\n  ");
  AddText(u"C:\\Setup\\decl\\package.xml",
          "<?xml version=\"1.0\"?><package id=\"d\" name=\"D\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\noinstall\\package.xml", "<package id=\"n\" name=\"N\"><cmd path=\"C:\\Setup\\s.exe\"/></package>");
  AddText(u"C:\\Setup\\locked\\package.xml", "<package id=\"l\" name=\"L\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  machine.LockForWriting(u"C:\\Setup\\locked\\package.xml");
  for (const char16_t* file : {u"C:\\Setup\\missing\\package.xml", u"C:\\Setup\\blank\\package.xml", u"C:\\Setup\\decl\\package.xml",
                               u"C:\\Setup\\noinstall\\package.xml", u"C:\\Setup\\locked\\package.xml"})
    LoadPackage(file, lists);
  EXPECT_EQ(lists.InstallListDetail.Count(), 0);
  EXPECT_EQ(lists.InstallList.Count(), 0);
}

// Files whose text would grow out of all proportion on its way through the loader: each would
// list its command if it were loaded, and each counts as unreadable instead. A package loaded
// after them is listed as usual.
class PackageTextGrowthTest : public LoaderTest {
protected:
  static std::string Nested(int depth) {
    std::string text;
    text.reserve(7u * depth);
    for (int i = 0; i < depth; ++i) text += "<x>";
    for (int i = 0; i < depth; ++i) text += "</x>";
    return text;
  }
  // Variables v0 to v(levels - 1), each twice the next, the last "ab": %v0% becomes 2^levels
  // code units; the variables' own values double with it.
  static std::string Doubling(int levels) {
    std::string text;
    for (int i = 0; i + 1 < levels; ++i) {
      const std::string next = "%v" + std::to_string(i + 1) + "%";
      text += "<variable name=\"v" + std::to_string(i) + "\" value=\"" + next + next + "\"/>";
    }
    return text + "<variable name=\"v" + std::to_string(levels - 1) + "\" value=\"ab\"/>";
  }
  static std::string Package(const std::string& id, const std::string& inside, const std::string& desc = "") {
    return "<package id=\"" + id + "\" name=\"" + id + "\" desc=\"" + desc + "\">" + inside +
           "<install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>";
  }
  // The ids listed after loading package from directory and then a good package.
  std::vector<std::u16string> Load(const std::string& package, const std::u16string& directory = u"C:\\Setup\\p") {
    SelectionLists fresh;
    AddText(directory + u"\\package.xml", package);
    LoadPackage(directory + u"\\package.xml", fresh);
    AddText(u"C:\\Setup\\good\\package.xml", Package("good", ""));
    LoadPackage(u"C:\\Setup\\good\\package.xml", fresh);
    return Column(fresh.InstallListDetail, SubItem::Id);
  }
  void SetUp() override {
    LoaderTest::SetUp();
    machine.AddFile(u"C:\\Setup\\s.exe", "x");
  }
};

TEST_F(PackageTextGrowthTest, AFileWhoseTextPassesTheLimitCountsAsUnreadable) {
  const std::vector<std::u16string> alone{u"good"};
  const struct {
    const char* label;
    std::string package;
    std::vector<std::u16string> expected;
  } rows[] = {
      // Written out, a hundred thousand levels take about 10^10 code units of indentation.
      {"100000 levels", Package("deep", Nested(100000)), alone},
      {"1000 levels", Package("deep", Nested(1000)), {u"deep", u"good"}},  // about a million
      // 26 variables that double: 2^26 code units for %v0% alone.
      {"26 doubling variables", Package("double", Doubling(26), "%v0%"), alone},
      {"18 doubling variables", Package("double", Doubling(18), "%v0%"), {u"double", u"good"}},
      // The variables' own values double as well: the file need not use them anywhere else.
      {"26 doubling variables, unused", Package("double", Doubling(26)), alone},
  };
  for (const auto& row : rows) EXPECT_EQ(Load(row.package), row.expected) << row.label;
}

TEST_F(PackageTextGrowthTest, ALoadedPackageKeepsItsWholeDoubledText) {
  SelectionLists fresh;
  AddText(u"C:\\Setup\\p\\package.xml", Package("double", Doubling(18), "%v0%"));
  LoadPackage(u"C:\\Setup\\p\\package.xml", fresh);
  ASSERT_EQ(fresh.InstallListDetail.Count(), 1);
  const std::u16string desc = fresh.InstallListDetail.Row(0).Desc();
  EXPECT_EQ(desc.size(), std::size_t{1} << 18);
  EXPECT_EQ(desc.find_first_not_of(u"ab"), std::u16string::npos);
}

// The limit grows with the file: a large package in a folder with a long path, which grows past
// the minimum through %package%\ in each of its checks, still loads.
TEST_F(PackageTextGrowthTest, TheLimitFollowsTheFilesLength) {
  const std::string check = "<check type=\"file\" condition=\"notexist\" path=\"%package%\\n\"/>";
  const std::size_t count = 12000, longer = 320;  // each %package%\ grows by longer code units
  const std::u16string directory = u"C:\\Setup\\" + std::u16string(longer, u'd');
  // Written out, each check takes a TAB and CR LF more; the premise: the grown text lies between
  // the minimum and the file's own limit.
  const std::size_t grown = count * (check.size() + 3 + longer);
  ASSERT_GT(grown, kPackageTextMinimumLimit);
  ASSERT_LT(grown, kPackageTextGrowth * count * check.size());
  std::string checks;
  for (std::size_t i = 0; i < count; ++i) checks += check;
  EXPECT_EQ(Load(Package("big", checks), directory), (std::vector<std::u16string>{u"big", u"good"}));
}

TEST_F(PackageLoaderTest, LoadedPrerequisitesAreCheckedAsTheRowsArrive) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\b\\package.xml", "<package id=\"b\" name=\"B\" checked=\"0\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"A\" prereq=\"b\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  LoadPackage(u"C:\\Setup\\b\\package.xml", lists);
  LoadPackage(u"C:\\Setup\\a\\package.xml", lists);
  lists.InstallListDetail.SortByCaption();
  lists.InstallList.SortByCaption();
  lists.InstallListDetailItemChecked(-1);
  EXPECT_EQ(Column(lists.InstallList, SubItem::Id), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_TRUE(lists.InstallList.Checked(0));
  EXPECT_TRUE(lists.InstallList.Checked(1));
  EXPECT_TRUE(lists.InstallListDetail.Checked(1));
  EXPECT_TRUE(lists.InstallEnabled());
}

TEST_F(PackageLoaderTest, PrioritiesSortAsText) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"A\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\b\\package.xml", "<package id=\"b\" name=\"B\" priority=\"100\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\c\\package.xml", "<package id=\"c\" name=\"C\" priority=\"9\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  for (const char16_t* p : {u"a", u"b", u"c"}) LoadPackage(u"C:\\Setup\\" + std::u16string(p) + u"\\package.xml", lists);
  lists.InstallListDetail.SortByCaption();
  std::vector<std::u16string> captions;
  for (int i = 0; i < lists.InstallListDetail.Count(); ++i) captions.push_back(lists.InstallListDetail.Row(i).Caption);
  EXPECT_EQ(captions, (std::vector<std::u16string>{u"100;;b", u"50;;a", u"9;;c"}));
}

}  // namespace
