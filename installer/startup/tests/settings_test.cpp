/*
 * Tests how the settings file is found and read. SettingsCandidates gives the paths in search
 * order. InitLoadScreenModule loads the first candidate that yields a node and fills the global
 * RunOptions from its attributes and run children. SettingsElement exposes the loaded element, and
 * FinalizeLoadScreenModule drops it again. Each test puts files on the fake machine before
 * InitLoadScreenModule, so Init must come after the files and before any look at RunOptions or
 * SettingsElement.
 */
#include "installer/startup/settings.h"

#include <cctype>

#include "installer/startup/tests/loader_fixture.h"
#include "xml/XMLLibLite.h"

namespace {

class SettingsTest : public LoaderTest {
protected:
  // Finalizing in TearDown means a test that stops between Init and Finalize leaves no settings
  // element for the next test.
  void TearDown() override { FinalizeLoadScreenModule(); }
  // "(none)" when nothing was loaded and "Korvel" when the element has no title, so a row can tell
  // a missing file from an untitled one.
  std::u16string Title() {
    TXMLNode* element = SettingsElement();
    return element == nullptr ? u"(none)" : element->Attributes.ValueOf(u"title", u"Korvel");
  }
};

TEST_F(SettingsTest, LooksForTheFileInItsFourPlacesInOrder) {
  // The order is program folder, drive root, Windows folder, then system32; the first usable file
  // wins even when later ones exist.
  EXPECT_EQ(SettingsCandidates(), (std::vector<std::u16string>{u"C:\\Setup\\Korvel.XML", u"C:\\Korvel.XML", u"C:\\Windows\\Korvel.XML",
                                                               u"C:\\Windows\\system32\\Korvel.XML"}));
  // Rows show that a file holding only blanks is passed over and that the file name is matched in
  // any case (Korvel.xml, korvel.xml, System32).
  const struct {
    std::vector<std::pair<std::u16string, std::string>> files;
    std::u16string title;
  } rows[] = {
      {{}, u"(none)"},
      {{{u"C:\\Setup\\Korvel.XML", "<s title=\"program\"/>"}, {u"C:\\Korvel.XML", "<s title=\"drive\"/>"}}, u"program"},
      {{{u"C:\\Setup\\Korvel.XML", "   \r\n "}, {u"C:\\Korvel.XML", "<s title=\"drive\"/>"}}, u"drive"},
      {{{u"C:\\Windows\\Korvel.xml", "<s title=\"windows\"/>"}, {u"C:\\Windows\\system32\\Korvel.XML", "<s title=\"system\"/>"}}, u"windows"},
      {{{u"C:\\Windows\\System32\\korvel.xml", "<s title=\"system\"/>"}}, u"system"},
      {{{u"C:\\Setup\\Korvel.XML", "   "}}, u"(none)"},
  };
  int n = 0;
  for (const auto& row : rows) {
    // Each row gets its own platform with only systemdrive and windir set, so files added by
    // earlier rows cannot be found.
    FakePlatform fresh;
    fresh.SetEnvironment(u"systemdrive", u"C:");
    fresh.SetEnvironment(u"windir", u"C:\\Windows");
    ScopedPlatform use(fresh);
    StartSystemDescription();
    for (const auto& [path, text] : row.files) fresh.AddFile(path, text);
    InitLoadScreenModule();
    EXPECT_EQ(ToUtf8(Title()), ToUtf8(row.title)) << "row " << n;
    FinalizeLoadScreenModule();
    ++n;
  }
}

TEST_F(SettingsTest, ALockedCandidateIsPassedOver) {
  machine.AddFile(u"C:\\Setup\\Korvel.XML", "<s title=\"locked\"/>");
  // A candidate locked for writing is skipped like a missing one, so the next candidate's title is
  // read.
  machine.LockForWriting(u"C:\\Setup\\Korvel.XML");
  machine.AddFile(u"C:\\Korvel.XML", "<s title=\"drive\"/>");
  InitLoadScreenModule();
  EXPECT_EQ(Title(), u"drive");
}

TEST_F(SettingsTest, AFileNestedTenThousandLevelsDeepIsTheSettingsFile) {
  // Written out with a TAB per level, this file would be a hundred million code units; finding
  // out that it holds a node must not take that.
  std::string text = "<s title=\"deep\">";
  for (int i = 0; i < 10000; ++i) text += "<a>";
  machine.AddFile(u"C:\\Setup\\Korvel.XML", text);
  machine.AddFile(u"C:\\Korvel.XML", "<s title=\"drive\"/>");
  InitLoadScreenModule();
  EXPECT_EQ(Title(), u"deep");
  TXMLFile document;
  // With an explicit list, a missing first path is skipped and the first loadable file is used; a
  // list of only missing files gives false.
  ASSERT_TRUE(LoadSettingsDocument(document, {u"C:\\Missing.XML", u"C:\\Setup\\Korvel.XML", u"C:\\Korvel.XML"}));
  EXPECT_EQ(document.Document.Children.Get(0)->Attributes.ValueOf(u"title"), u"deep");
  TXMLFile none;
  EXPECT_FALSE(LoadSettingsDocument(none, {u"C:\\Missing.XML"}));
}

// The XML declaration is taken as the settings element (Kind "?"); its attributes lack title and
// RebootWhenFinish, so the fallback title shows and the real element's switch is not applied.
TEST_F(SettingsTest, AnythingBeforeTheElementBecomesTheSettingsElement) {
  machine.AddFile(u"C:\\Setup\\Korvel.XML", "<?xml version=\"1.0\"?><settings title=\"mine\" RebootWhenFinish=\"1\"/>");
  InitLoadScreenModule();
  ASSERT_NE(SettingsElement(), nullptr);
  EXPECT_EQ(SettingsElement()->Kind, u"?");
  EXPECT_EQ(Title(), u"Korvel");
  EXPECT_FALSE(RunOptions.RebootWhenFinish);
}

TEST_F(SettingsTest, RestartsAndRequiresIntegrityOnlyForExactlyOne) {
  // Both switches share the rows: the attribute name matches in any case, only the exact value "1"
  // turns a switch on, and one switch never sets the other.
  for (const std::string name : {"RebootWhenFinish", "RequireIntegrity"}) {
    std::string lowered = name;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
      std::string attribute;
      bool expected;
    } rows[] = {{"", false},           {" " + name + "=\"1\"", true}, {" " + lowered + "=\"1\"", true},
                {" " + name + "=\"true\"", false}, {" " + name + "=\"\"", false},  {" " + name + "=\"0\"", false}};
    for (const auto& row : rows) {
      // RunOptions is global, so it is reset before every row to keep one row's result from
      // showing up in the next.
      RunOptions = TRunOptions{};
      machine.AddFile(u"C:\\Setup\\Korvel.XML", "<settings" + row.attribute + "/>");
      InitLoadScreenModule();
      const bool set = name == "RebootWhenFinish" ? RunOptions.RebootWhenFinish : RunOptions.RequireIntegrity;
      const bool other = name == "RebootWhenFinish" ? RunOptions.RequireIntegrity : RunOptions.RebootWhenFinish;
      EXPECT_EQ(set, row.expected) << row.attribute;
      EXPECT_FALSE(other) << row.attribute;
      FinalizeLoadScreenModule();
    }
  }
}

// Defaults are 0 s timeout, 3 tries, 300 s wait and no stop. Names and "stop" match in any case,
// busytries 0 becomes 1, and text that is not a plain number keeps the default. Each run element
// is applied, so two of them add up.
TEST_F(SettingsTest, TheRunElementSetsTimeLimitsBusyTriesAndThePendingRestartRule) {
  const struct {
    std::string element;
    std::uint32_t timeout, tries, wait;
    bool stop;
  } rows[] = {
      {"", 0, 3, 300, false},
      {"<run/>", 0, 3, 300, false},
      {"<run timeout=\"3600\" busytries=\"5\" busywait=\"60\" pendingrestart=\"stop\"/>", 3600, 5, 60, true},
      {"<RUN PendingRestart=\"STOP\" BusyTries=\"1\"/>", 0, 1, 300, true},
      {"<run busytries=\"0\"/>", 0, 1, 300, false},
      {"<run pendingrestart=\"report\"/>", 0, 3, 300, false},
      {"<run pendingrestart=\"stopp\"/>", 0, 3, 300, false},
      {"<run timeout=\"-5\" busytries=\"x\" busywait=\"1e3\"/>", 0, 3, 300, false},
      {"<run timeout=\"10\"/><run busywait=\"20\"/>", 10, 3, 20, false},
  };
  for (const auto& row : rows) {
    RunOptions = TRunOptions{};
    machine.AddFile(u"C:\\Setup\\Korvel.XML", "<settings>" + row.element + "</settings>");
    InitLoadScreenModule();
    EXPECT_EQ(RunOptions.Policy.DefaultTimeoutSeconds, row.timeout) << row.element;
    EXPECT_EQ(RunOptions.Policy.BusyTries, row.tries) << row.element;
    EXPECT_EQ(RunOptions.Policy.BusyWaitSeconds, row.wait) << row.element;
    EXPECT_EQ(RunOptions.Policy.StopWhenRestartPending, row.stop) << row.element;
    FinalizeLoadScreenModule();
  }
}

TEST_F(SettingsTest, ReadsTheSwitchesFromTheCommandLine) {
  // Switches after the program path are matched with surrounding blanks and in any case;
  // TranslationDocument must not throw when no settings file exists.
  machine.SetArguments({u"C:\\Setup\\Korvel.exe", u" /DEBUG ", u"/silent"});
  InitLoadScreenModule();
  EXPECT_TRUE(RunOptions.DebugMode);
  EXPECT_TRUE(RunOptions.SilentMode);
  EXPECT_NO_THROW(TranslationDocument());
  FinalizeLoadScreenModule();
  EXPECT_EQ(SettingsElement(), nullptr);
}

}  // namespace
