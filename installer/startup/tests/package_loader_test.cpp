/*
 * Tests for LoadPackageFile, which reads one package.xml and adds rows to a SelectionLists.
 * InstallListDetail gets a row for each command that is offered, and InstallList gets a row for
 * each package name. The runs use LoaderTest's fake machine (files, environment, Wow64 flag, shown
 * messages and the record of existence questions), with AddText placing each package text. The
 * tests cover placeholders and path case, architecture and existence filters, the FindFiles
 * listing, trace reasons, integrity and timeout attributes, checked state and the text growth
 * limit. They also cover sorting and prerequisite checking after rows are loaded.
 */
#include "installer/startup/package_loader.h"

#include "installer/startup/file_search.h"
#include "installer/startup/not_offered.h"
#include "installer/startup/tests/loader_fixture.h"
#include "installer/startup/tree_listing.h"

#include <limits>
#include <optional>

namespace {

using PackageLoaderTest = LoaderTest;

// Collects each row's path in view order.
std::vector<std::u16string> Paths(const ListModel& view) {
  std::vector<std::u16string> out;
  for (int i = 0; i < view.Count(); ++i) out.push_back(view.Row(i).Path());
  return out;
}

// The rows require the larger of kPackageTextMinimumLimit and length times kPackageTextGrowth. At
// exactly min / growth the minimum still holds, and one more code unit gives min + growth. A
// length whose product would pass the largest size_t must give that largest value rather than
// wrap.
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

// %app% comes from the package's own variable, %Package% is the package file's folder, and %ARCH%
// is this machine's architecture, x64. Names match in any case. A path built from placeholders
// comes out wholly in lower case. A relative path is joined to the folder, and only its own part
// is lowered: "Local.EXE" becomes "C:\\Setup\\pkg\\local.exe".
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
  LoadPackageFile(u"C:\\Setup\\pkg\\package.xml", lists);
  LoadPackageFile(u"C:\\Setup\\other\\package.xml", lists);
  EXPECT_EQ(Paths(lists.InstallListDetail),
            (std::vector<std::u16string>{u"c:\\mine\\setup.exe", u"c:\\setup\\pkg\\sub\\x64.msi",
                                         u"C:\\Setup\\pkg\\local.exe", u"c:\\setup\\tools\\x.exe"}));
}

TEST_F(PackageLoaderTest, LeavesAnAppReferenceWithoutBackslashToTheEnvironment) {
  machine.AddFile(u"C:\\Env\\x.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"A\"><install><cmd path=\"%app%x.exe\"/></install></package>");
  LoadPackageFile(u"C:\\Setup\\a\\package.xml", lists);
  EXPECT_EQ(lists.InstallListDetail.Count(), 0);  // %app% is no variable of this machine
  // "%app%x.exe" has no backslash after the name, so the loader leaves it for environment
  // expansion. Once the machine defines app, the path resolves with its case kept.
  machine.SetEnvironment(u"app", u"C:\\Env\\");
  LoadPackageFile(u"C:\\Setup\\a\\package.xml", lists);
  EXPECT_EQ(Paths(lists.InstallListDetail), (std::vector<std::u16string>{u"C:\\Env\\x.exe"}));
}

TEST_F(PackageLoaderTest, ProgramFilesPointAtTheNativeFolderUnderWow64) {
  machine.AddFile(u"C:\\Program Files\\Tool\\t.exe", "x");
  machine.AddFile(u"C:\\Program Files (x86)\\Tool\\t.exe", "x");
  AddText(u"C:\\Setup\\t\\package.xml",
          "<package id=\"t\" name=\"T\"><install><cmd path=\"%ProgramFiles%\\Tool\\t.exe\"/></install></package>");
  LoadPackageFile(u"C:\\Setup\\t\\package.xml", lists);
  // The same file is loaded again with Wow64 on; each load adds its own detail row.
  machine.Wow64 = true;
  LoadPackageFile(u"C:\\Setup\\t\\package.xml", lists);
  // Without Wow64 the path resolves under the (x86) folder, and with it under the native one. Only
  // the part after the placeholder is lowered.
  EXPECT_EQ(Paths(lists.InstallListDetail),
            (std::vector<std::u16string>{u"C:\\Program Files (x86)\\tool\\t.exe", u"C:\\Program Files\\tool\\t.exe"}));
}

// Arch matches in any case, and "*" or no arch attribute matches any machine. x86 is dropped on
// this x64 machine, and so are a missing file and a path that names a folder.
TEST_F(PackageLoaderTest, ListsCommandsForTheirArchitectureOnly) {
  machine.AddFile(u"C:\\Setup\\a\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml",
          "<package id=\"a\" name=\"A\"><install>"
          "<cmd name=\"x64\" arch=\"x64\" path=\"s.exe\"/><cmd name=\"X64\" arch=\"X64\" path=\"s.exe\"/>"
          "<cmd name=\"x86\" arch=\"x86\" path=\"s.exe\"/><cmd name=\"any\" arch=\"*\" path=\"s.exe\"/>"
          "<cmd name=\"none\" path=\"s.exe\"/><cmd name=\"missing\" path=\"gone.exe\"/>"
          "<cmd name=\"dir\" path=\"C:\\Setup\\a\"/></install></package>");
  LoadPackageFile(u"C:\\Setup\\a\\package.xml", lists);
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
  // The search records the tree it walks in listing, which is passed to the load below.
  FindFiles(u"C:\\Setup", true, files, u"package.xml", &listing);
  ASSERT_EQ(files.size(), 1u);
  SelectionLists without;
  // Cleared so the record holds only the questions this load asks.
  machine.AskedToExist.clear();
  LoadPackageFile(files[0], without);
  const std::vector<std::u16string> everyPath = machine.AskedToExist;

  machine.AskedToExist.clear();
  SelectionLists with;
  LoadPackageFile(files[0], with, &listing);
  EXPECT_EQ(Column(with.InstallListDetail, SubItem::Name), Column(without.InstallListDetail, SubItem::Name));
  // "up" is not listed either way: the fake machine resolves no "..".
  EXPECT_EQ(Column(with.InstallListDetail, SubItem::Name), (std::vector<std::u16string>{u"there", u"abs"}));
  // Without a listing, each of the six commands asks once.
  EXPECT_EQ(everyPath.size(), 6u);
  // With the listing, gone.exe and x64\\s.exe inside the listed tree are answered from it without
  // asking. The present s.exe, the ".." path and the absolute paths are still asked.
  EXPECT_EQ(machine.AskedToExist, (std::vector<std::u16string>{u"C:\\Setup\\a\\s.exe", u"C:\\Setup\\a\\..\\a\\s.exe",
                                                               u"c:\\setup\\a\\s.exe", u"c:\\other\\s.exe"}));
}

// Every reason as one line: "file [id/group]: why" for a package, "file [id/group] #n name
// (path): why" for a command; the brackets only when the package names an id or a group.
class RecordingTrace : public LoadTrace {
public:
  std::vector<std::u16string> Lines;
  static std::u16string Names(const PackageNames& package) {
    // The brackets are left out only when both id and group are empty; an id alone gives "[p/]".
    return package.Id.empty() && package.Group.empty() ? u"" : u" [" + package.Id + u"/" + package.Group + u"]";
  }
  void PackageLeftOut(const std::u16string& fileName, const PackageNames& package,
                      const std::u16string& reason) override {
    Lines.push_back(fileName + Names(package) + u": " + reason);
  }
  void CommandLeftOut(const std::u16string& fileName, const PackageNames& package, int command,
                      const std::u16string& name, const std::u16string& path, const std::u16string& reason) override {
    Lines.push_back(fileName + Names(package) + u" #" + FromUtf8(std::to_string(command)) + u" " + name + u" (" +
                    path + u"): " + reason);
  }
};

// Each markup yields at most one reason. An empty file holds no element. A leading declaration
// counts as the package, so there is no install element. Commands are numbered from 1 and take the
// package name when they have none. The arch and file paths in reasons appear in lower case.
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
      {"<package id=\"hotfix\" group=\"Updates\"><check type=\"os\" condition=\">=\" value=\"10.0\"/><install/></package>",
       u"C:\\Setup\\p\\package.xml [hotfix/Updates]: package check: os 6.1.7601.17514 >= 10.0 is false"},
      {"<package name=\"P\"><install><cmd path=\"s.exe\"/><cmd name=\"Big\" arch=\"IA64\" path=\"s.exe\"/></install></package>",
       u"C:\\Setup\\p\\package.xml #2 Big (C:\\Setup\\p\\s.exe): arch ia64 does not match x64"},
      {"<package name=\"P\" id=\"p\"><install><cmd path=\"x64\\setup.exe\"/></install></package>",
       u"C:\\Setup\\p\\package.xml [p/] #1 P (C:\\Setup\\p\\x64\\setup.exe): installer file C:\\Setup\\p\\x64\\setup.exe does not exist"},
      {"<package name=\"P\"><install><cmd path=\"s.exe\"><check type=\"file\" condition=\"exist\" path=\"C:\\x.dll\"/></cmd></install></package>",
       u"C:\\Setup\\p\\package.xml #1 P (C:\\Setup\\p\\s.exe): command check: file c:\\x.dll does not exist"},
  };
  for (const auto& row : rows) {
    AddText(u"C:\\Setup\\p\\package.xml", row.markup);
    RecordingTrace trace;
    SelectionLists traced, plain;
    LoadPackageFile(u"C:\\Setup\\p\\package.xml", traced, nullptr, &trace);
    // The same file is loaded once with the trace and once without, to show that tracing changes
    // no rows.
    LoadPackageFile(u"C:\\Setup\\p\\package.xml", plain);
    const std::vector<std::u16string> expected = row.line.empty() ? std::vector<std::u16string>{}
                                                                   : std::vector<std::u16string>{row.line};
    EXPECT_EQ(trace.Lines, expected) << row.markup;
    EXPECT_EQ(Paths(traced.InstallListDetail), Paths(plain.InstallListDetail)) << row.markup;
  }
}

// Attribute names match in any case (SHA256). Values are kept exactly as written, an empty value
// still counts as present, and placeholders such as %Vendor% are replaced. A command with none of
// the three attributes demands no integrity.
TEST_F(PackageLoaderTest, CarriesTheIntegrityAttributesAsWrittenIntoTheDetailRows) {
  machine.AddFile(u"C:\\Setup\\p\\s.exe", "x");
  AddText(u"C:\\Setup\\p\\package.xml",
          "<package name=\"P\" id=\"p\"><variable name=\"vendor\" value=\"Contoso\"/><install>"
          "<cmd name=\"Plain\" path=\"s.exe\"/>"
          "<cmd name=\"All\" path=\"s.exe\" SHA256=\" AB \" signer=\"Contoso &amp; Co\" thumbprint=\"\"/>"
          "<cmd name=\"Signer\" path=\"s.exe\" signer=\"%Vendor% Ltd\"/>"
          "</install></package>");
  LoadPackageFile(u"C:\\Setup\\p\\package.xml", lists);
  const ListModel& detail = lists.InstallListDetail;
  ASSERT_EQ(detail.Count(), 3);
  EXPECT_FALSE(detail.Row(0).Integrity.Demanded());
  const InstallerIntegrity& all = detail.Row(1).Integrity;
  EXPECT_EQ(all.Sha256, u" AB ") << "kept as written, blanks and all, so that the check refuses it";
  EXPECT_EQ(all.Signer, u"Contoso &amp; Co") << "entities stay as the reader leaves them";
  EXPECT_EQ(all.Thumbprint, u"") << "present though empty";
  EXPECT_EQ(detail.Row(2).Integrity.Signer, u"Contoso Ltd") << "placeholders are replaced as in every attribute";
  EXPECT_FALSE(detail.Row(2).Integrity.Sha256);
}

// TIMEOUT matches in any case. "0" is kept as a real zero limit, and "1h" fails the ParseCount
// rules and gives no limit.
TEST_F(PackageLoaderTest, ACommandsTimeLimitIsACountOfSecondsOrNone) {
  machine.AddFile(u"C:\\Setup\\p\\s.exe", "x");
  AddText(u"C:\\Setup\\p\\package.xml",
          "<package name=\"P\"><install>"
          "<cmd name=\"None\" path=\"s.exe\"/><cmd name=\"Hour\" path=\"s.exe\" TIMEOUT=\"3600\"/>"
          "<cmd name=\"Zero\" path=\"s.exe\" timeout=\"0\"/><cmd name=\"Bad\" path=\"s.exe\" timeout=\"1h\"/>"
          "</install></package>");
  LoadPackageFile(u"C:\\Setup\\p\\package.xml", lists);
  std::vector<std::optional<std::uint32_t>> limits;
  for (int i = 0; i < lists.InstallListDetail.Count(); ++i) limits.push_back(lists.InstallListDetail.Row(i).TimeoutSeconds);
  EXPECT_EQ(limits, (std::vector<std::optional<std::uint32_t>>{std::nullopt, 3600u, 0u, std::nullopt}))
      << "a limit that is no count leaves the settings' default";
}

TEST_F(PackageLoaderTest, UnderRequiredIntegrityCommandsThatNameNothingAreNotOffered) {
  machine.AddFile(u"C:\\Setup\\p\\s.exe", "x");
  AddText(u"C:\\Setup\\p\\package.xml",
          "<package name=\"P\"><install>"
          "<cmd name=\"Plain\" path=\"s.exe\"/>"
          "<cmd name=\"Hash\" path=\"s.exe\" sha256=\"00\"/>"
          "<cmd name=\"Signer\" path=\"s.exe\" signer=\"\"/>"
          "<cmd name=\"Thumb\" path=\"s.exe\" thumbprint=\"AB\"/>"
          "<cmd name=\"Missing\" path=\"gone.exe\"/>"
          "</install></package>");
  for (const bool required : {false, true}) {
    // The option is set before each pass, since it takes effect while the rows are loaded.
    RunOptions.RequireIntegrity = required;
    SelectionLists loaded;
    RecordingTrace trace;
    LoadPackageFile(u"C:\\Setup\\p\\package.xml", loaded, nullptr, &trace);
    const std::vector<std::u16string> names = Column(loaded.InstallListDetail, SubItem::Name);
    // Without the option, Missing is dropped for its absent file and the others are offered.
    if (!required) {
      EXPECT_EQ(names, (std::vector<std::u16string>{u"Plain", u"Hash", u"Signer", u"Thumb"}));
      continue;
    }
    // An empty signer still counts as naming an integrity value. Missing is refused for its
    // integrity, not its absent file, so that test comes first; #5 counts it in file order.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Hash", u"Signer", u"Thumb"}));
    EXPECT_EQ(trace.Lines,
              (std::vector<std::u16string>{
                  u"C:\\Setup\\p\\package.xml #1 Plain (C:\\Setup\\p\\s.exe): " + std::u16string(kNoIntegrityReason),
                  u"C:\\Setup\\p\\package.xml #5 Missing (C:\\Setup\\p\\gone.exe): " + std::u16string(kNoIntegrityReason)}));
  }
}

// Element and attribute names match in any case. The caption is priority, group and id joined by
// ';', with priority defaulting to 50. The sub-items run name, id, path, parameters, description,
// prerequisite and debug.
TEST_F(PackageLoaderTest, FillsBothViewsWithTheDocumentedColumns) {
  machine.AddFile(u"C:\\Setup\\r\\one.exe", "x");
  machine.AddFile(u"C:\\Setup\\r\\two.msi", "x");
  AddText(u"C:\\Setup\\r\\package.xml",
          "<Package ID=\"vc\" name=\"Runtime\" group=\"Laufzeit\" desc=\"C++\" prereq=\"base\">"
          "<Install><CMD path=\"one.exe\" param=\"/q /norestart\" debug=\"1\"/>"
          "<cmd name=\"Second\" path=\"two.msi\" debug=\"YES\"/></Install></Package>");
  LoadPackageFile(u"C:\\Setup\\r\\package.xml", lists);
  ASSERT_EQ(lists.InstallListDetail.Count(), 2);
  ASSERT_EQ(lists.InstallList.Count(), 1);
  const ListRow& first = lists.InstallListDetail.Row(0);
  EXPECT_EQ(first.Caption, u"50;Laufzeit;vc");
  EXPECT_EQ(first.Group, 0);
  EXPECT_EQ(first.SubItems, (std::array<std::u16string, kSubItemCount>{u"Runtime", u"vc", u"C:\\Setup\\r\\one.exe",
                                                                      u"/q /norestart", u"C++", u"base", u"1"}));
  EXPECT_EQ(lists.InstallListDetail.Row(1).Name(), u"Second");
  // The debug value is kept lowered.
  EXPECT_EQ(lists.InstallListDetail.Row(1).Debug(), u"yes");
  const ListRow& main = lists.InstallList.Row(0);
  EXPECT_EQ(main.Caption, first.Caption);
  EXPECT_EQ(main.SubItems, first.SubItems);  // the command that created it
  EXPECT_TRUE(main.Checked);
  // The group index 0 on the main view carries the package's group as its header.
  EXPECT_EQ(lists.InstallList.GroupHeader(0), u"Laufzeit");
}

// Only an absent attribute or exactly "1" checks the row; "01", "yes", "true" and an empty value
// do not. Both views must agree.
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
    // Each row loads its own file path into a fresh SelectionLists.
    const std::u16string file = u"C:\\Setup\\c" + FromUtf8(std::to_string(n++)) + u"\\package.xml";
    AddText(file, "<package id=\"c\" name=\"C\"" + row.attribute + "><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
    LoadPackageFile(file, fresh);
    ASSERT_EQ(fresh.InstallListDetail.Count(), 1) << row.attribute;
    EXPECT_EQ(fresh.InstallListDetail.Checked(0), row.expected) << row.attribute;
    EXPECT_EQ(fresh.InstallList.Checked(0), row.expected) << row.attribute;
  }
}

// A second install element replaces the first, so only its commands are listed.
TEST_F(PackageLoaderTest, OnlyTheLastInstallElementCounts) {
  machine.AddFile(u"C:\\Setup\\p\\a.exe", "x");
  machine.AddFile(u"C:\\Setup\\p\\b.exe", "x");
  AddText(u"C:\\Setup\\p\\package.xml",
          "<package id=\"p\" name=\"P\"><install><cmd name=\"first\" path=\"a.exe\"/></install>"
          "<install><cmd name=\"second\" path=\"b.exe\"/></install></package>");
  LoadPackageFile(u"C:\\Setup\\p\\package.xml", lists);
  EXPECT_EQ(Column(lists.InstallListDetail, SubItem::Name), (std::vector<std::u16string>{u"second"}));
}

// Package names are compared without regard to case. A second package with the same name adds
// detail rows but no new main row.
TEST_F(PackageLoaderTest, ASecondPackageWithTheSameNameGivesDetailRowsOnly) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"Runtime\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\b\\package.xml", "<package id=\"b\" name=\"RUNTIME\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  LoadPackageFile(u"C:\\Setup\\a\\package.xml", lists);
  LoadPackageFile(u"C:\\Setup\\b\\package.xml", lists);
  EXPECT_EQ(Column(lists.InstallListDetail, SubItem::Id), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(Column(lists.InstallList, SubItem::Id), (std::vector<std::u16string>{u"a"}));
}

// Package a fails its file check and package b's command fails os == 5.0 on this machine. The
// later checks marked debug are never evaluated, so no message appears.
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
  LoadPackageFile(u"C:\\Setup\\a\\package.xml", lists);
  LoadPackageFile(u"C:\\Setup\\b\\package.xml", lists);
  EXPECT_EQ(lists.InstallListDetail.Count(), 0);
  EXPECT_TRUE(machine.Messages.empty());
}

TEST_F(PackageLoaderTest, AnUnreadableDigestFailsItsCheckAndLoadingGoesOn) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  machine.AddFile(u"C:\\Setup\\locked.dll", "x");
  // A file locked for writing cannot be read for its digest.
  machine.LockForWriting(u"C:\\Setup\\locked.dll");
  AddText(u"C:\\Setup\\a\\package.xml",
          "<package id=\"a\" name=\"A\"><install>"
          "<cmd name=\"md5\" path=\"C:\\Setup\\s.exe\"><check type=\"file\" condition=\"md5\" path=\"C:\\Setup\\locked.dll\" value=\"00\"/></cmd>"
          "<cmd name=\"next\" path=\"C:\\Setup\\s.exe\"/></install></package>");
  // Debug mode makes the failed read show one message naming the file.
  RunOptions.DebugMode = true;
  LoadPackageFile(u"C:\\Setup\\a\\package.xml", lists);
  // Only the command with the unreadable check is dropped; loading goes on to the next one.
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
  // A missing file, a blank one, one whose first node is the declaration, one without an install
  // element and one locked for writing each add nothing, and none of them stops the loop.
  for (const char16_t* file : {u"C:\\Setup\\missing\\package.xml", u"C:\\Setup\\blank\\package.xml", u"C:\\Setup\\decl\\package.xml",
                               u"C:\\Setup\\noinstall\\package.xml", u"C:\\Setup\\locked\\package.xml"})
    LoadPackageFile(file, lists);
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
    // Each level takes 7 code units, "<x>" plus "</x>".
    text.reserve(7u * depth);
    for (int i = 0; i < depth; ++i) text += "<x>";
    for (int i = 0; i < depth; ++i) text += "</x>";
    return text;
  }
  // Variables v0 to v(levels - 1), each twice the next, the last "ab": %v0% becomes 2^levels
  // code units; the variables' own values double with it.
  static std::string Doubling(int levels) {
    // Doubling(3) gives v0 = "%v1%%v1%", v1 = "%v2%%v2%" and v2 = "ab", so %v0% expands to 8 = 2^3
    // code units.
    std::string text;
    for (int i = 0; i + 1 < levels; ++i) {
      const std::string next = "%v" + std::to_string(i + 1) + "%";
      text += "<variable name=\"v" + std::to_string(i) + "\" value=\"" + next + next + "\"/>";
    }
    return text + "<variable name=\"v" + std::to_string(levels - 1) + "\" value=\"ab\"/>";
  }
  // Every package gets a command on C:\\Setup\\s.exe, which SetUp creates, so it is listed
  // whenever it is loaded.
  static std::string Package(const std::string& id, const std::string& inside, const std::string& desc = "") {
    return "<package id=\"" + id + "\" name=\"" + id + "\" desc=\"" + desc + "\">" + inside +
           "<install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>";
  }
  // The ids listed after loading package from directory and then a good package.
  std::vector<std::u16string> Load(const std::string& package, const std::u16string& directory = u"C:\\Setup\\p") {
    // A fresh SelectionLists for each call keeps rows from earlier rows out. The good package
    // loaded afterwards shows that loading continues past a refused file.
    SelectionLists fresh;
    AddText(directory + u"\\package.xml", package);
    LoadPackageFile(directory + u"\\package.xml", fresh);
    AddText(u"C:\\Setup\\good\\package.xml", Package("good", ""));
    LoadPackageFile(u"C:\\Setup\\good\\package.xml", fresh);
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
  // A refused file leaves only "good"; a file within the limit lists its own id first.
  for (const auto& row : rows) EXPECT_EQ(Load(row.package), row.expected) << row.label;
}

TEST_F(PackageTextGrowthTest, ALoadedPackageKeepsItsWholeDoubledText) {
  SelectionLists fresh;
  AddText(u"C:\\Setup\\p\\package.xml", Package("double", Doubling(18), "%v0%"));
  LoadPackageFile(u"C:\\Setup\\p\\package.xml", fresh);
  ASSERT_EQ(fresh.InstallListDetail.Count(), 1);
  const std::u16string desc = fresh.InstallListDetail.Row(0).Desc();
  // 18 levels expand %v0% to 2^18 = 262144 code units, all of them a or b.
  EXPECT_EQ(desc.size(), std::size_t{1} << 18);
  EXPECT_EQ(desc.find_first_not_of(u"ab"), std::u16string::npos);
}

// The limit grows with the file: a large package in a folder with a long path, which grows past
// the minimum through %package%\ in each of its checks, still loads.
TEST_F(PackageTextGrowthTest, TheLimitFollowsTheFilesLength) {
  const std::string check = "<check type=\"file\" condition=\"notexist\" path=\"%package%\\n\"/>";
  const std::size_t count = 12000, longer = 320;  // each %package%\ grows by longer code units
  // "%package%\\" is 10 code units and becomes C:\\Setup\\, 320 d's and a backslash, which is 330
  // units: 320 more per check.
  const std::u16string directory = u"C:\\Setup\\" + std::u16string(longer, u'd');
  // Written out, each check takes a TAB and CR LF more; the premise: the grown text lies between
  // the minimum and the file's own limit.
  const std::size_t grown = count * (check.size() + 3 + longer);
  // The grown text must pass the fixed minimum, so it is the length-scaled limit that lets the
  // file load.
  ASSERT_GT(grown, kPackageTextMinimumLimit);
  // It must also stay under growth times the file's length, which is roughly the file's own limit.
  ASSERT_LT(grown, kPackageTextGrowth * count * check.size());
  std::string checks;
  for (std::size_t i = 0; i < count; ++i) checks += check;
  EXPECT_EQ(Load(Package("big", checks), directory), (std::vector<std::u16string>{u"big", u"good"}));
}

TEST_F(PackageLoaderTest, LoadedPrerequisitesAreCheckedAsTheRowsArrive) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\b\\package.xml", "<package id=\"b\" name=\"B\" checked=\"0\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"A\" prereq=\"b\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  // b is loaded unchecked before a, which names b as its prerequisite.
  LoadPackageFile(u"C:\\Setup\\b\\package.xml", lists);
  LoadPackageFile(u"C:\\Setup\\a\\package.xml", lists);
  // Sorting by caption orders "50;;a" before "50;;b" in both views.
  lists.InstallListDetail.SortByCaption();
  lists.InstallList.SortByCaption();
  lists.InstallListDetailItemChecked(-1);
  // After the call with -1, b is checked because a needs it, in both views, and installing is
  // enabled.
  EXPECT_EQ(Column(lists.InstallList, SubItem::Id), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_TRUE(lists.InstallList.Checked(0));
  EXPECT_TRUE(lists.InstallList.Checked(1));
  EXPECT_TRUE(lists.InstallListDetail.Checked(1));
  EXPECT_TRUE(lists.InstallEnabled());
}

// Captions are compared as text, so "100" sorts before "50" and "50" before "9". a has no priority
// and takes 50.
TEST_F(PackageLoaderTest, PrioritiesSortAsText) {
  machine.AddFile(u"C:\\Setup\\s.exe", "x");
  AddText(u"C:\\Setup\\a\\package.xml", "<package id=\"a\" name=\"A\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\b\\package.xml", "<package id=\"b\" name=\"B\" priority=\"100\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  AddText(u"C:\\Setup\\c\\package.xml", "<package id=\"c\" name=\"C\" priority=\"9\"><install><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
  for (const char16_t* p : {u"a", u"b", u"c"}) LoadPackageFile(u"C:\\Setup\\" + std::u16string(p) + u"\\package.xml", lists);
  lists.InstallListDetail.SortByCaption();
  std::vector<std::u16string> captions;
  for (int i = 0; i < lists.InstallListDetail.Count(); ++i) captions.push_back(lists.InstallListDetail.Row(i).Caption);
  EXPECT_EQ(captions, (std::vector<std::u16string>{u"100;;b", u"50;;a", u"9;;c"}));
}

}  // namespace
