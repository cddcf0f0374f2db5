/*
 * Tests the pass that reads XML files from the translation folder and applies those matching the
 * user's language to the message table and to both package views. The fixture loads three
 * packages, vc, dx and net, with vc and dx sharing one group and every description "old", so each
 * test can see which texts and headers a file changed. Every test takes the user's language to be
 * 1031 and expects German defaults such as "Installieren" wherever a file must not apply.
 */
#include "installer/startup/translations.h"

#include "installer/startup/package_loader.h"
#include "installer/startup/settings.h"
#include "installer/startup/tests/loader_fixture.h"

namespace {

class TranslationsTest : public LoaderTest {
protected:
  void SetUp() override {
    LoaderTest::SetUp();
    InitLoadScreenModule();
    machine.AddFile(u"C:\\Setup\\s.exe", "x");
    for (const char* id : {"vc", "dx", "net"}) {
      // Only net gets a group of its own, so vc and dx share one header, which the components test
      // renames through vc alone.
      const std::string group = std::string(id) == "net" ? "Frameworks" : "Laufzeit";
      AddText(u"C:\\Setup\\" + FromUtf8(id) + u"\\package.xml",
              "<package id=\"" + std::string(id) + "\" name=\"" + id + "\" group=\"" + group + "\" desc=\"old\">"
              "<install><cmd path=\"C:\\Setup\\s.exe\"/><cmd path=\"C:\\Setup\\s.exe\"/></install></package>");
      LoadPackageFile(u"C:\\Setup\\" + FromUtf8(id) + u"\\package.xml", lists);
    }
  }
  void TearDown() override { FinalizeLoadScreenModule(); }

  // The root string becomes the whole opening tag, attributes included, while the closing tag is
  // always translation, so every root passed here must name that element.
  void Translation(const std::string& file, const std::string& root, const std::string& body) {
    AddText(u"C:\\Setup\\translation\\" + FromUtf8(file), "<" + root + ">" + body + "</translation>");
  }
  // Returns the description of the first row whose id matches exactly, or "?" when no row has that
  // id.
  std::u16string Desc(const ListModel& view, const std::u16string& id) {
    for (int i = 0; i < view.Count(); ++i)
      if (view.Row(i).Id() == id) return view.Row(i).Desc();
    return u"?";
  }
};

TEST_F(TranslationsTest, AppliesOnlyFilesOfExactlyTheUsersLanguageAndType) {
  // The user's language is German (Germany), 1031.
  const struct {
    std::string root;
    bool applies;
  } rows[] = {
      {"translation type=\"translation\" lcid=\"1031\"", true},
      {"translation TYPE=\"translation\" LCID=\"1031\"", true},
      {"translation type=\"Translation\" lcid=\"1031\"", false},
      {"translation type=\"translation\" lcid=\"0x407\"", false},
      {"translation type=\"translation\" lcid=\"1033\"", false},
      {"translation type=\"translation\" lcid=\" 1031\"", false},
      {"translation lcid=\"1031\"", false},
  };
  for (const auto& row : rows) {
    // Restoring the defaults before each row keeps an "Install" applied by an earlier row from
    // surviving into a row that must not apply.
    MessageTable().SetDefaults();
    Translation("t.xml", row.root, "<messages><item id=\"msg_inst\" value=\"Install\"/></messages>");
    ApplyTranslationFiles(lists);
    // Attribute names match in any case, but values must match exactly, so "Translation", hex
    // "0x407", "1033", a leading space or a missing type all leave the default.
    EXPECT_EQ(MessageTable().Text(MessageKey::Inst), row.applies ? u"Install" : u"Installieren") << row.root;
    // Captions are set after every pass, so the install button follows the table whether or not
    // the file applied.
    EXPECT_EQ(lists.InstallCaption(), MessageTable().Text(MessageKey::Inst)) << row.root;
  }
}

TEST_F(TranslationsTest, ReplacesMessagesByKeyInAnyCaseAndKeepsEmptyValuesOut) {
  // Element names match in any case. Items with an empty value or no id are skipped, and so are
  // elements not named item. Only the first messages element is read.
  Translation("de.xml", "translation type=\"translation\" lcid=\"1031\"",
              "<Messages><item id=\"MSG_PAUSE\" value=\"Halt\"/><item id=\"msg_fin\" value=\"\"/>"
              "<ITEM id=\"msg_err\" value=\"Problem\"/><other id=\"msg_all\" value=\"Jedes\"/>"
              "<item id=\"msg_nothing\" value=\"x\"/><item value=\"y\"/></Messages>"
              "<messages><item id=\"msg_all\" value=\"ignored: only the first messages element counts\"/></messages>");
  ApplyTranslationFiles(lists);
  EXPECT_EQ(MessageTable().Text(MessageKey::Pause), u"Halt");
  // The empty value for msg_fin is skipped, so the default "Fertig" stays.
  EXPECT_EQ(MessageTable().Text(MessageKey::Fin), u"Fertig");
  EXPECT_EQ(MessageTable().Text(MessageKey::Err), u"Problem");
  // msg_all appears only in an element named other and in the ignored second messages element, so
  // its default stays.
  EXPECT_EQ(MessageTable().Text(MessageKey::All), u"Alle");
  EXPECT_EQ(lists.ChkAllCaption(), u"Alle");
  EXPECT_EQ(lists.PauseCaption(), u"Halt");
  EXPECT_EQ(lists.InstallCaption(), u"Installieren");
}

TEST_F(TranslationsTest, DescribesRowsAndRenamesSharedGroupsInBothViews) {
  // "VC" matches the row vc after lowering. The empty text for net keeps its description "old" but
  // still renames its group. "unknown" matches no row and changes nothing.
  Translation("de.xml", "translation type=\"translation\" lcid=\"1031\"",
              "<components><item id=\"VC\" group=\"Runtimes\">Visual C++</item>"
              "<item id=\"net\" group=\"Net\"></item><item id=\"unknown\" group=\"Ghost\">nobody</item></components>");
  ApplyTranslationFiles(lists);
  EXPECT_EQ(Desc(lists.InstallList, u"vc"), u"Visual C++");
  EXPECT_EQ(Desc(lists.InstallListDetail, u"vc"), u"Visual C++");
  EXPECT_EQ(Desc(lists.InstallListDetail, u"net"), u"old");
  EXPECT_EQ(Desc(lists.InstallList, u"dx"), u"old");
  for (const ListModel* view : {&lists.InstallList, &lists.InstallListDetail}) {
    EXPECT_EQ(view->GroupHeader(0), u"Runtimes");  // dx shares it
    EXPECT_EQ(view->GroupHeader(1), u"Net");
    EXPECT_EQ(view->GroupCount(), 2);
  }
}

TEST_F(TranslationsTest, ALaterFileWinsAndCaptionsDefaultToTheGermanTexts) {
  ApplyTranslationFiles(lists);  // no folder yet
  EXPECT_EQ(lists.ChkAllCaption(), u"Alle");
  EXPECT_EQ(lists.PauseCaption(), u"Pause");
  Translation("a.xml", "translation type=\"translation\" lcid=\"1031\"", "<messages><item id=\"msg_pause\" value=\"Erste\"/></messages>");
  Translation("b.xml", "translation type=\"translation\" lcid=\"1031\"", "<messages><item id=\"msg_pause\" value=\"Zweite\"/></messages>");
  // c.xml is empty and fails to load, d.txt does not fit the *.xml pattern, and sub\e.xml lies
  // below the folder, which is not searched recursively. None of them changes anything.
  machine.AddFile(u"C:\\Setup\\translation\\c.xml", "");
  machine.AddFile(u"C:\\Setup\\translation\\d.txt", "<translation type=\"translation\" lcid=\"1031\"><messages><item id=\"msg_pause\" value=\"txt\"/></messages></translation>");
  machine.AddFile(u"C:\\Setup\\translation\\sub\\e.xml", "<translation type=\"translation\" lcid=\"1031\"><messages><item id=\"msg_pause\" value=\"sub\"/></messages></translation>");
  ApplyTranslationFiles(lists);
  // b.xml is listed after a.xml, so its value overwrites the first.
  EXPECT_EQ(lists.PauseCaption(), u"Zweite");
}

}  // namespace
