/*
 * Tests EvaluateCheck, the verdict on one check element of a package, against a FakePlatform that
 * describes a Windows 7 SP1 x64 machine with a few files, registry keys and installed products.
 * Table rows pair markup with the expected verdict, with the reason given when a check fails, or
 * with the debug box shown; each row's markup is parsed into a fresh document and its first node
 * judged. The registry table runs on a 64-bit and on a 32-bit machine, whose views differ.
 * RunOptions.DebugMode is global and some tests set it, which decides whether boxes appear.
 */
#include "installer/startup/condition_check.h"

#include "installer/startup/tests/loader_fixture.h"
#include "xml/XMLLibLite.h"

namespace {

// Registered as installed by DescribeRegistry; kNotInstalled is never registered, so msi checks on
// it see a missing product with version 0.0.0.0.
constexpr char16_t kInstalled[] = u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}";    // version 2.5.1
constexpr char16_t kNewer[] = u"{0B8E5F4A-9C2D-4E11-8A3B-7F6E5D4C3B2A}";        // version 10.0.30319
constexpr char16_t kNotInstalled[] = u"{F00DBABE-0000-4000-8000-000000000001}";

// The registry and the installed products of the checks below. The 64-bit view and the 32-bit
// one hold different versions of one tool; on a 32-bit machine both writes reach its one
// registry, and the 32-bit one, made last, is what it holds.
void DescribeRegistry(FakePlatform& machine) {
  // Every value of the description goes through this one helper, stored with its type code and
  // text.
  const auto set = [&](RegistryRoot root, RegistryView view, const std::u16string& key, const std::u16string& name,
                       std::uint32_t type, const std::u16string& text) {
    machine.SetRegistryValue(root, view, key, name, {type, text});
  };
  // Type codes of text values and of 32-bit number values; a number is stored as its decimal text,
  // as Build shows.
  constexpr std::uint32_t kText = 1, kNumber = 4;
  const RegistryRoot hklm = RegistryRoot::LocalMachine;
  set(hklm, RegistryView::Bits64, u"Software\\Vendor\\Tool", u"Version", kText, u"2.5.1");
  set(hklm, RegistryView::Bits64, u"Software\\Vendor\\Tool", u"Edition", kText, u"Professional");
  set(hklm, RegistryView::Bits64, u"Software\\Vendor\\Tool", u"Build", kNumber, u"7601");
  set(hklm, RegistryView::Bits64, u"Software\\Vendor\\Tool", u"Hex", kText, u"0x10");
  set(hklm, RegistryView::Bits64, u"Software\\Vendor\\Tool", u"Empty", kText, u"");
  set(hklm, RegistryView::Bits64, u"Software\\Vendor\\Tool", u"", kText, u"Standard");
  set(hklm, RegistryView::Bits32, u"Software\\Vendor\\Tool", u"Version", kText, u"1.0");
  // A key only in the 64-bit view, and below one only in the 32-bit view; on a 32-bit machine both
  // land in the one registry, so both exist whatever view a check names.
  machine.AddRegistryKey(hklm, RegistryView::Bits64, u"Software\\Only64");
  machine.AddRegistryKey(hklm, RegistryView::Bits32, u"Software\\Only32");
  set(RegistryRoot::CurrentUser, RegistryView::Native, u"Software\\Vendor", u"Language", kText, u"de");
  set(RegistryRoot::ClassesRoot, RegistryView::Native, u".kvl", u"", kText, u"Korvel.File");
  // A key without values, so HKU checks can only ask whether it exists.
  machine.AddRegistryKey(RegistryRoot::Users, RegistryView::Native, u".DEFAULT\\Software\\Vendor");
  // Installed products keep their version text, which msi version conditions compare.
  machine.SetInstalledProduct(kInstalled, u"2.5.1");
  // A major version of two digits: compared as text, 10.0.30319 would sort below 9.0, and the msi
  // rows expect the numeric order.
  machine.SetInstalledProduct(kNewer, u"10.0.30319");
}

// A check element of type registry or msi with these attributes.
std::string RegistryCheck(const std::string& attributes) { return "<check type=\"registry\" " + attributes + "/>"; }
// Both wrap attributes into a self-closing check element; the attribute text is spliced in as
// written, so it must carry its own quoting.
std::string MsiCheck(const std::string& attributes) { return "<check type=\"msi\" " + attributes + "/>"; }
// Turns a product code into UTF-8 for splicing into markup.
std::string Code(const char16_t* code) { return ToUtf8(code); }

// Adds to LoaderTest's machine the files, versions, environment and registry that every check
// below reads.
class ConditionCheckTest : public LoaderTest {
protected:
  // Evaluates the first element of markup.
  bool Check(const std::string& markup) {
    // A fresh document per call, so no row sees another's nodes; no reason is asked for, so only
    // the verdict comes back.
    TXMLFile document;
    document.LoadFromText(FromUtf8(markup));
    // Only the first top-level node is judged; markup holding two checks would test the first
    // alone.
    return EvaluateCheck(document.Document.Children.Get(0));
  }
  void SetUp() override {
    LoaderTest::SetUp();
    // Carries a version and known content for the md5 rows.
    machine.AddFile(u"C:\\lib\\one.dll", "abc");  // MD5 900150983CD24FB0D6963F7D28E17F72
    machine.SetVersionStrings(u"C:\\lib\\one.dll", {u"1.5.0.0", u"1.5.0.0"});
    machine.AddFile(u"C:\\lib\\zero.dll", "x");
    machine.SetVersionStrings(u"C:\\lib\\zero.dll", {u"0.0.0.0", u"0.0.0.0"});
    // No version strings at all; unlike zero.dll it passes >= 0.0.0.0.
    machine.AddFile(u"C:\\lib\\plain.txt", "x");
    // A directory, which a file exist check does not count as a file.
    machine.AddDirectory(u"C:\\lib\\folder");
    // Paths may write %LibDir% in any letter case; the rows expect it expanded to C:\lib.
    machine.SetEnvironment(u"libdir", u"C:\\lib");
    // Shared with the registry test, which calls it on machines of its own.
    DescribeRegistry(machine);
  }
};

TEST_F(ConditionCheckTest, EvaluatesEachKindOfCheck) {
  // The machine is Windows 7 SP1 on x64.
  const struct {
    std::string markup;
    bool expected;
  } rows[] = {
      {"<check type=\"os\" condition=\"==\" value=\"*\"/>", true},
      {"<check type=\"os\" condition=\">=\" value=\"6.1\"/>", true},
      {"<check type=\"OS\" condition=\"<=\" value=\"6.1\"/>", false},
      {"<check type=\"os\" condition=\">\" value=\"6.0.6002\"/>", true},
      {"<check type=\"os\" condition=\"<\" value=\"6.2\"/>", true},
      {"<check type=\"os\" condition=\"==\" value=\"6.1\"/>", false},
      {"<check type=\"os\" condition=\">=\" value=\"10.0\"/>", false},
      {"<check type=\"file\" condition=\"exist\" path=\"C:\\lib\\one.dll\"/>", true},
      {"<check type=\"file\" condition=\"exist\" path=\"%LibDir%\\ONE.dll\"/>", true},
      {"<check type=\"file\" condition=\"exist\" path=\"C:\\lib\\folder\"/>", false},
      {"<check type=\"file\" condition=\"exist\" path=\"C:\\lib\\gone.dll\"/>", false},
      {"<check type=\"file\" condition=\"notexist\" path=\"C:\\lib\\gone.dll\"/>", true},
      {"<check type=\"file\" condition=\"NotExist\" path=\"C:\\lib\\one.dll\"/>", false},
      {"<check type=\"file\" condition=\"exist\" arch=\"x86\" path=\"C:\\lib\\gone.dll\"/>", true},
      {"<check type=\"file\" condition=\"exist\" arch=\"X64\" path=\"C:\\lib\\gone.dll\"/>", false},
      {"<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\one.dll\" value=\"900150983cd24fb0d6963f7d28e17f72\"/>", true},
      {"<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\one.dll\" value=\"900150983CD24FB0D6963F7D28E17F72\"/>", true},
      {"<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\one.dll\" value=\"900150983CD24FB0D6963F7D28E17F73\"/>", false},
      {"<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\gone.dll\" value=\"\"/>", false},
      {"<check type=\"file\" condition=\"<\" value=\"2.0\" path=\"C:\\lib\\one.dll\"/>", true},
      {"<check type=\"file\" condition=\"<\" value=\"2.0\" path=\"C:\\lib\\zero.dll\"/>", false},
      {"<check type=\"file\" condition=\"<\" value=\"2.0\" path=\"C:\\lib\\gone.dll\"/>", true},
      {"<check type=\"file\" condition=\">=\" value=\"0.0.0.0\" path=\"C:\\lib\\gone.dll\"/>", true},
      {"<check type=\"file\" condition=\">=\" value=\"0.0.0.0\" path=\"C:\\lib\\plain.txt\"/>", true},
      {"<check type=\"file\" condition=\">=\" value=\"0.0.0.0\" path=\"C:\\lib\\zero.dll\"/>", false},
      {"<check type=\"file\" condition=\"=\" value=\"0.0.0.0\" path=\"C:\\lib\\gone.dll\"/>", true},
      {"<check type=\"file\" condition=\">\" value=\"0.0.0.0\" path=\"C:\\lib\\gone.dll\"/>", false},
      {"<check type=\"file\" condition=\"=\" value=\"1.5\" path=\"C:\\lib\\one.dll\"/>", true},
      {"<check type=\"file\" condition=\"<=\" value=\"1.4.9\" path=\"C:\\lib\\one.dll\"/>", false},
      {"<check type=\"file\" condition=\"~\" value=\"1.5\" path=\"C:\\lib\\one.dll\"/>", false},
      {"<check type=\"service\" condition=\"exist\" path=\"C:\\lib\\one.dll\"/>", false},
      {"<check condition=\"exist\" path=\"C:\\lib\\one.dll\"/>", false},
      {"<Check type=\"file\" condition=\"exist\" path=\"C:\\lib\\one.dll\"/>", true},
      {"<test type=\"file\" condition=\"exist\" path=\"C:\\lib\\one.dll\"/>", false},
  };
  // The markup is streamed into a failing expectation to name its row.
  for (const auto& row : rows) EXPECT_EQ(Check(row.markup), row.expected) << row.markup;
  EXPECT_FALSE(EvaluateCheck(nullptr));
}

// A row holds when its expected reason is empty; otherwise the reason must start with the given
// text, which covers messages whose tail comes from the file library, like the open error of the
// missing file. Reasons show the full found value (os 6.1.7601.17514 >= 6.2 is false), registry
// roots shortened to HKLM with (32-bit view) noted, and an unnamed value as (default).
TEST_F(ConditionCheckTest, SaysWhyACheckDoesNotHold) {
  const struct {
    std::string markup;
    std::u16string why;  // empty: the check holds
  } rows[] = {
      {"<check type=\"os\" condition=\">=\" value=\"6.2\"/>", u"os 6.1.7601.17514 >= 6.2 is false"},
      {"<check type=\"os\" condition=\"&lt;\" value=\"6.2\"/>", u"os condition \"&lt;\" is unknown"},
      {"<check type=\"os\" condition=\"<\" value=\"6.2\"/>", u""},
      {"<check type=\"file\" condition=\"exist\" path=\"C:\\lib\\gone.dll\"/>", u"file c:\\lib\\gone.dll does not exist"},
      {"<check type=\"file\" condition=\"notexist\" path=\"%libdir%\\one.dll\"/>", u"file C:\\lib\\one.dll exists"},
      {"<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\one.dll\" value=\"00\"/>",
       u"md5 of c:\\lib\\one.dll is 900150983cd24fb0d6963f7d28e17f72, not 00"},
      {"<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\gone.dll\" value=\"00\"/>",
       u"check failed: Datei c:\\lib\\gone.dll kann nicht geöffnet werden. "},
      {"<check type=\"file\" condition=\">=\" value=\"2.0\" path=\"C:\\lib\\one.dll\"/>",
       u"file version of c:\\lib\\one.dll: 1.5.0.0 >= 2.0 is false"},
      {"<check type=\"file\" condition=\">\" value=\"1.0\" path=\"C:\\lib\\gone.dll\"/>",
       u"file version of c:\\lib\\gone.dll: 0.0.0.0 (missing) > 1.0 is false"},
      {"<check type=\"file\" condition=\"<\" value=\"2.0\" path=\"C:\\lib\\zero.dll\"/>",
       u"file version of c:\\lib\\zero.dll: 0.0.0.0 (no version) is never compared"},
      {"<check type=\"file\" condition=\"~\" value=\"1.5\" path=\"C:\\lib\\one.dll\"/>",
       u"file version of c:\\lib\\one.dll: condition \"~\" is unknown"},
      {"<check type=\"service\" condition=\"exist\"/>", u"check type \"service\" is unknown"},
      {RegistryCheck(R"(condition=">=" value="3.0" path="HKLM\Software\Vendor\Tool" name="Version")"),
       u"registry HKLM\\Software\\Vendor\\Tool\\Version 2.5.1 >= 3.0 is false"},
      {RegistryCheck(R"(condition=">=" value="2.0" path="hkey_local_machine\Software\Vendor\Tool" name="Version" view="32")"),
       u"registry HKLM\\Software\\Vendor\\Tool\\Version (32-bit view) 1.0 >= 2.0 is false"},
      {RegistryCheck(R"(condition=">" value="1.0" path="HKLM\Software\Vendor\Tool" name="Gone")"),
       u"registry HKLM\\Software\\Vendor\\Tool\\Gone 0.0.0.0 (missing) > 1.0 is false"},
      {RegistryCheck(R"(condition=">=" value="9" path="HKCR\.kvl")"),
       u"registry HKCR\\.kvl\\(default) Korvel.File >= 9 is false"},
      {RegistryCheck(R"(condition=">=" value="1.0" path="HKLM\Software\Vendor\Tool" name="Version")"), u""},
      {RegistryCheck(R"(condition="exist" path="HKLM\Software\Vendor\Gone")"),
       u"registry key HKLM\\Software\\Vendor\\Gone does not exist"},
      {RegistryCheck(R"(condition="exist" path="HKLM\Software\Only64" view="32")"),
       u"registry key HKLM\\Software\\Only64 (32-bit view) does not exist"},
      {RegistryCheck(R"(condition="notexist" path="HKLM\Software\Vendor\Tool" name="Version")"),
       u"registry value HKLM\\Software\\Vendor\\Tool\\Version exists"},
      {RegistryCheck(R"(condition="is" value="Home" path="HKLM\Software\Vendor\Tool" name="Edition")"),
       u"registry HKLM\\Software\\Vendor\\Tool\\Edition is \"Professional\", not \"Home\""},
      {RegistryCheck(R"(condition="is" value="Home" path="HKLM\Software\Vendor\Tool" name="Gone")"),
       u"registry value HKLM\\Software\\Vendor\\Tool\\Gone does not exist"},
      {RegistryCheck(R"(condition="exist" path="Software\Vendor")"),
       u"registry path \"Software\\Vendor\" names no root (HKLM, HKCU, HKCR or HKU)"},
      {RegistryCheck(R"(condition="exist" path="HKLM\Software" view="86")"), u"registry view \"86\" is unknown (32 or 64)"},
      {RegistryCheck(R"(condition="~" path="HKLM\Software")"), u"registry condition \"~\" is unknown"},
      {MsiCheck("condition=\"exist\" path=\"" + Code(kNotInstalled) + "\""),
       u"msi {F00DBABE-0000-4000-8000-000000000001} is not installed"},
      {MsiCheck("condition=\"notexist\" path=\"{6a1f0c2e-3b7d-4c55-9e21-1d4b8a7c9f10}\""),
       u"msi {6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10} is installed (version 2.5.1)"},
      {MsiCheck("condition=\">=\" value=\"3\" path=\"" + Code(kInstalled) + "\""),
       u"msi {6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10} 2.5.1 >= 3 is false"},
      {MsiCheck("condition=\">\" value=\"1\" path=\"" + Code(kNotInstalled) + "\""),
       u"msi {F00DBABE-0000-4000-8000-000000000001} 0.0.0.0 (not installed) > 1 is false"},
      {MsiCheck("condition=\"exist\" path=\"{xyz}\""), u"msi product code \"{xyz}\" is not a {GUID}"},
      {MsiCheck("condition=\"is\" path=\"" + Code(kInstalled) + "\""), u"msi condition \"is\" is unknown"},
      {"<test type=\"os\" value=\"*\"/>", u"not a check element"},
  };
  // The &lt; row shows that an entity in an attribute stays as written, so that condition is
  // unknown while a raw < is accepted.
  for (const auto& row : rows) {
    TXMLFile document;
    document.LoadFromText(FromUtf8(row.markup));
    // For a holding row the prefix compared has length 0, so what why holds is not compared.
    std::u16string why;
    const bool holds = EvaluateCheck(document.Document.Children.Get(0), &why);
    EXPECT_EQ(holds, row.why.empty()) << row.markup;
    EXPECT_EQ(ToUtf8(why.substr(0, row.why.size())), ToUtf8(row.why)) << row.markup;
    EXPECT_EQ(holds, Check(row.markup)) << row.markup;  // asking why changes no verdict
  }
}

// A box appears when a comparison was actually made and either the element's debug attribute is 1
// or yes or RunOptions.DebugMode is on; debug="0" does not silence the global mode. No box is
// shown for os *, for file exist and md5 conditions, for a registry view or msi code that cannot
// be read, nor for a comparison made without either switch.
TEST_F(ConditionCheckTest, ShowsWhatItComparedWhenAskedTo) {
  const struct {
    std::string markup;
    // With debugMode false, only the element's own debug attribute can bring a box.
    bool debugMode;
    std::u16string box;  // empty: none
  } rows[] = {
      {"<check type=\"os\" condition=\">=\" value=\"6.1\" debug=\"1\"/>", false, u"OS\r\nist: 6.1.7601.17514\r\nsoll: 6.1"},
      {"<check type=\"os\" condition=\">=\" value=\"6.1\" debug=\"yes\"/>", false, u"OS\r\nist: 6.1.7601.17514\r\nsoll: 6.1"},
      {"<check type=\"os\" condition=\">=\" value=\"6.1\" debug=\"0\"/>", true, u"OS\r\nist: 6.1.7601.17514\r\nsoll: 6.1"},
      {"<check type=\"os\" condition=\">=\" value=\"6.1\"/>", false, u""},
      {"<check type=\"os\" condition=\">=\" value=\"*\" debug=\"1\"/>", false, u""},
      {"<check type=\"file\" condition=\"<\" value=\"2.0\" path=\"C:\\LIB\\one.dll\" debug=\"1\"/>", false,
       u"c:\\lib\\one.dll\r\nist: 1.5.0.0\r\nsoll: 2.0"},
      {"<check type=\"file\" condition=\"<\" value=\"2.0\" path=\"C:\\lib\\zero.dll\"/>", true, u"c:\\lib\\zero.dll\r\nist: 0.0.0.0\r\nsoll: 2.0"},
      {"<check type=\"file\" condition=\"exist\" path=\"C:\\lib\\one.dll\" debug=\"1\"/>", true, u""},
      {"<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\one.dll\" value=\"x\" debug=\"1\"/>", true, u""},
      {RegistryCheck(R"(condition=">=" value="2.0" path="HKLM\Software\Vendor\Tool" name="Version" debug="1")"), false,
       u"registry HKLM\\Software\\Vendor\\Tool\\Version\r\nist: 2.5.1\r\nsoll: >= 2.0"},
      {RegistryCheck(R"(condition="exist" path="HKLM\Software\Vendor\Tool" view="32")"), true,
       u"registry key HKLM\\Software\\Vendor\\Tool (32-bit view)\r\nist: (vorhanden)\r\nsoll: exist"},
      {RegistryCheck(R"(condition="notexist" path="HKLM\Software\Vendor\Tool" name="Gone" value="x" debug="1")"), false,
       u"registry value HKLM\\Software\\Vendor\\Tool\\Gone\r\nist: (nicht vorhanden)\r\nsoll: notexist"},
      {RegistryCheck(R"(condition="is" value="Pro" path="HKLM\Software\Vendor\Tool" name="Gone")"), true,
       u"registry HKLM\\Software\\Vendor\\Tool\\Gone\r\nist: (nicht vorhanden)\r\nsoll: is Pro"},
      {RegistryCheck(R"(condition="is" value="Pro" path="HKLM\Software\Vendor\Tool" name="Edition")"), false, u""},
      {RegistryCheck(R"(condition="exist" path="HKLM\Software\Vendor\Tool" view="16" debug="1")"), false, u""},
      {MsiCheck("condition=\"exist\" path=\"" + Code(kInstalled) + "\" debug=\"1\""), false,
       u"msi {6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\r\nist: 2.5.1\r\nsoll: exist"},
      {MsiCheck("condition=\"<\" value=\"3\" path=\"" + Code(kNotInstalled) + "\""), true,
       u"msi {F00DBABE-0000-4000-8000-000000000001}\r\nist: (nicht installiert)\r\nsoll: < 3"},
      {MsiCheck("condition=\"<\" value=\"3\" path=\"" + Code(kInstalled) + "\" debug=\"0\""), false, u""},
      {MsiCheck("condition=\"exist\" path=\"{xyz}\" debug=\"1\""), false, u""},
  };
  // Box text is three lines joined by CR LF: what was compared (a lower-cased path for files), the
  // value found, and the wanted value; registry and msi lines put the condition before it, os and
  // file lines give the value alone. A missing value, key or product shows a placeholder in
  // parentheses.
  for (const auto& row : rows) {
    // Cleared per row, so the size check sees only this row's box.
    machine.Messages.clear();
    // Set for every row, so a row with false also turns off what an earlier row turned on.
    RunOptions.DebugMode = row.debugMode;
    // The verdict is ignored; only the boxes the evaluation shows are checked.
    Check(row.markup);
    if (row.box.empty()) {
      EXPECT_TRUE(machine.Messages.empty()) << row.markup;
      continue;
    }
    // ASSERT ends the test before Messages[0] is read when the count is wrong.
    ASSERT_EQ(machine.Messages.size(), 1u) << row.markup;
    EXPECT_EQ(ToUtf8(machine.Messages[0].Text), ToUtf8(row.box)) << row.markup;
    EXPECT_EQ(machine.Messages[0].Caption, u"Korvel");
    EXPECT_EQ(machine.Messages[0].Style, 0u);
  }
}

// The file exists and its digest matches, so the false verdict comes from the lock alone. Without
// debug mode the failure is silent; with it, one box names the error class EFOpenError.
TEST_F(ConditionCheckTest, ADigestThatCannotBeTakenFailsTheCheck) {
  // The file stays present, but reading it for the digest fails.
  machine.LockForWriting(u"C:\\lib\\one.dll");
  const std::string markup = "<check type=\"file\" condition=\"md5\" path=\"C:\\lib\\one.dll\" value=\"900150983cd24fb0d6963f7d28e17f72\"/>";
  EXPECT_FALSE(Check(markup));
  EXPECT_TRUE(machine.Messages.empty());
  // The same check with the global mode on now reports the failure in a box.
  RunOptions.DebugMode = true;
  EXPECT_FALSE(Check(markup));
  ASSERT_EQ(machine.Messages.size(), 1u);
  // Only the class name is looked for inside the box text; the rest of it is not compared.
  EXPECT_NE(machine.Messages[0].Text.find(u"EFOpenError"), std::u16string::npos) << ToUtf8(machine.Messages[0].Text);
}

// Every condition of registry checks, on a 64-bit machine (two views, the native one 64-bit) and
// on a 32-bit one (one registry, whatever the view).
TEST(RegistryCheck, ReadsTheKeyOrValueInTheViewItNames) {
  // Builds its own FakePlatform for each machine and sets the architecture before
  // DescribeRegistry, which on the 32-bit machine writes both views into the one registry.
  const struct {
    std::string attributes;
    // Expected verdict on the 64-bit machine and on the 32-bit one.
    bool on64, on32;
  } rows[] = {
      // Keys, with each root short or spelled out, in any case.
      {R"(condition="exist" path="HKLM\Software\Vendor\Tool")", true, true},
      {R"(condition="Exist" path="hklm\SOFTWARE\vendor\tool")", true, true},
      {R"(condition="exist" path="HKEY_LOCAL_MACHINE\Software\Vendor\Tool")", true, true},
      {R"(condition="exist" path="HKLM\Software\Vendor")", true, true},
      {R"(condition="exist" path="HKLM")", true, true},
      {R"(condition="exist" path="HKLM\Software\Vendor\Gone")", false, false},
      {R"(condition="notexist" path="HKLM\Software\Vendor\Gone")", true, true},
      {R"(condition="notexist" path="HKLM\Software\Vendor\Tool")", false, false},
      {R"(condition="exist" path="HKCU\Software\Vendor")", true, true},
      {R"(condition="exist" path="hkey_current_user\Software\Vendor")", true, true},
      {R"(condition="exist" path="HKCR\.kvl")", true, true},
      {R"(condition="exist" path="HKEY_CLASSES_ROOT\.kvl")", true, true},
      {R"(condition="exist" path="HKU\.DEFAULT\Software\Vendor")", true, true},
      {R"(condition="exist" path="HKEY_USERS\.default\software\vendor")", true, true},
      {R"(condition="exist" path="HKCU\Software\Vendor\Tool")", false, false},
      // Views: the native one is 64-bit on 64-bit Windows; 32-bit Windows has one registry.
      {R"(condition="exist" path="HKLM\Software\Only32")", false, true},
      {R"(condition="exist" path="HKLM\Software\Only32" view="32")", true, true},
      {R"(condition="exist" path="HKLM\Software\Only32" view="64")", false, true},
      {R"(condition="exist" path="HKLM\Software\Only64")", true, true},
      {R"(condition="exist" path="HKLM\Software\Only64" view="64")", true, true},
      {R"(condition="exist" path="HKLM\Software\Only64" view="32")", false, true},
      {R"(condition="notexist" path="HKLM\Software\Only64" view="32")", true, false},
      // Values, by name without regard to case; an empty name is the key's default value.
      {R"(condition="exist" path="HKLM\Software\Vendor\Tool" name="Version")", true, true},
      {R"(condition="exist" path="HKLM\Software\Vendor\Tool" name="VERSION")", true, true},
      {R"(condition="exist" path="HKLM\Software\Vendor\Tool" name="")", true, true},
      {R"(condition="exist" path="HKLM\Software\Vendor\Tool" name="Gone")", false, false},
      {R"(condition="notexist" path="HKLM\Software\Vendor\Tool" name="Gone")", true, true},
      {R"(condition="notexist" path="HKLM\Software\Vendor\Tool" name="Version")", false, false},
      {R"(condition="exist" path="HKLM\Software\Vendor\Gone" name="Version")", false, false},
      {R"(condition="exist" path="HKLM\Software\Vendor" name="Version")", false, false},
      {R"(condition="exist" path="HKCU\Software\Vendor" name="Language")", true, true},
      // Versions: 2.5.1 in the 64-bit view, 1.0 in the 32-bit one.
      {R"(condition=">=" value="2.0" path="HKLM\Software\Vendor\Tool" name="Version")", true, false},
      {R"(condition=">=" value="2.0" path="HKLM\Software\Vendor\Tool" name="Version" view="64")", true, false},
      {R"(condition=">=" value="2.0" path="HKLM\Software\Vendor\Tool" name="Version" view="32")", false, false},
      {R"(condition="=" value="1.0" path="HKLM\Software\Vendor\Tool" name="Version" view="32")", true, true},
      {R"(condition="=" value="2.5.1" path="HKLM\Software\Vendor\Tool" name="Version")", true, false},
      {R"(condition="=" value="2.5.1.0" path="HKLM\Software\Vendor\Tool" name="Version")", true, false},
      {R"(condition="<" value="2.5.1" path="HKLM\Software\Vendor\Tool" name="Version")", false, true},
      {R"(condition="<=" value="2.5.1" path="HKLM\Software\Vendor\Tool" name="Version")", true, true},
      {R"(condition=">" value="2.5" path="HKLM\Software\Vendor\Tool" name="Version")", true, false},
      {R"(condition=">" value="2.10" path="HKLM\Software\Vendor\Tool" name="Version")", false, false},
      {R"(condition="==" value="2.5.1" path="HKLM\Software\Vendor\Tool" name="Version")", false, false},
      // Numbers (a REG_DWORD's decimal text) and hexadecimal text compare as versions too.
      {R"(condition=">=" value="7600" path="HKLM\Software\Vendor\Tool" name="Build")", true, true},
      {R"(condition="=" value="7601" path="HKLM\Software\Vendor\Tool" name="Build")", true, true},
      {R"(condition="<" value="7601.1" path="HKLM\Software\Vendor\Tool" name="Build")", true, true},
      {R"(condition=">" value="7601" path="HKLM\Software\Vendor\Tool" name="Build")", false, false},
      {R"(condition="=" value="16" path="HKLM\Software\Vendor\Tool" name="Hex")", true, true},
      {R"(condition="=" value="$10" path="HKLM\Software\Vendor\Tool" name="Hex")", true, true},
      // A missing value or key has version 0.0.0.0, below every other, as a missing file.
      {R"(condition="<" value="1.0" path="HKLM\Software\Vendor\Tool" name="Gone")", true, true},
      {R"(condition="<" value="1.0" path="HKLM\Software\Vendor\Gone" name="Version")", true, true},
      {R"(condition="=" value="0.0.0.0" path="HKLM\Software\Vendor\Tool" name="Gone")", true, true},
      {R"(condition=">=" value="0" path="HKLM\Software\Vendor\Tool" name="Gone")", true, true},
      {R"(condition=">" value="0.0.0.0" path="HKLM\Software\Vendor\Tool" name="Gone")", false, false},
      {R"(condition=">=" value="0.0.0.1" path="HKLM\Software\Vendor\Tool" name="Empty")", false, false},
      // Text, without regard to case; without a name, the default value.
      {R"(condition="is" value="professional" path="HKLM\Software\Vendor\Tool" name="Edition")", true, true},
      {R"(condition="IS" value="PROFESSIONAL" path="HKLM\Software\Vendor\Tool" name="edition")", true, true},
      {R"(condition="is" value="Pro" path="HKLM\Software\Vendor\Tool" name="Edition")", false, false},
      {R"(condition="is" value="2.5.1" path="HKLM\Software\Vendor\Tool" name="Version")", true, false},
      {R"(condition="is" value="" path="HKLM\Software\Vendor\Tool" name="Empty")", true, true},
      {R"(condition="is" value="" path="HKLM\Software\Vendor\Tool" name="Gone")", false, false},
      {R"(condition="is" value="standard" path="HKLM\Software\Vendor\Tool")", true, true},
      {R"(condition="is" value="Korvel.File" path="HKCR\.kvl")", true, true},
      {R"(condition="is" value="de" path="HKEY_CURRENT_USER\Software\Vendor" name="Language")", true, true},
      // Malformed roots, views and conditions make the check false, notexist too.
      {R"(condition="exist" path="Software\Vendor\Tool")", false, false},
      {R"(condition="notexist" path="Software\Vendor\Gone")", false, false},
      {R"(condition="notexist" path="HKXX\Software\Vendor\Gone")", false, false},
      {R"(condition="notexist" path="HKEY_CURRENT_CONFIG\Software")", false, false},
      {R"(condition="notexist" path="")", false, false},
      {R"(condition="notexist")", false, false},
      {R"(condition="exist" path=" HKLM\Software\Vendor\Tool")", false, false},
      {R"(condition="exist" path="HKLM/Software/Vendor/Tool")", false, false},
      {R"(condition="exist" path="HKLM\Software\Vendor\Tool" view="16")", false, false},
      {R"(condition="notexist" path="HKLM\Software\Vendor\Gone" view="native")", false, false},
      {R"(condition="notexist" path="HKLM\Software\Vendor\Gone" view="")", false, false},
      {R"(condition="exist" path="HKLM\Software\Vendor\Tool" view="64 ")", false, false},
      {R"(condition="exists" path="HKLM\Software\Vendor\Tool")", false, false},
      {R"(condition="md5" value="x" path="HKLM\Software\Vendor\Tool" name="Version")", false, false},
      {R"(path="HKLM\Software\Vendor\Tool")", false, false},
  };
  // The failure messages label 9 as the 64-bit machine and 0 as the 32-bit one; the expectations
  // choose the column the same way.
  for (const std::uint8_t architecture : {std::uint8_t{9}, std::uint8_t{0}}) {
    FakePlatform machine;
    machine.Architecture = architecture;
    DescribeRegistry(machine);
    // Makes machine the current platform for this iteration; declared after machine, it ends
    // first.
    ScopedPlatform scoped(machine);
    for (const auto& row : rows) {
      TXMLFile document;
      document.LoadFromText(FromUtf8(RegistryCheck(row.attributes)));
      // Each row runs on a fresh document; the expectation picks the column for the current
      // machine.
      EXPECT_EQ(EvaluateCheck(document.Document.Children.Get(0)), architecture == 9 ? row.on64 : row.on32)
          << (architecture == 9 ? "64-bit: " : "32-bit: ") << row.attributes;
    }
  }
}

// Product codes match without regard to letter case and are reported upper-cased; versions compare
// as numbers, so 10.0.30319 >= 9.0 holds. An absent product has version 0.0.0.0. A code must be a
// braced GUID with exact group lengths and hex digits and nothing before it; otherwise, or with
// is, md5 or ==, even notexist is false.
TEST_F(ConditionCheckTest, MsiChecksAskWhetherAProductIsInstalledAndCompareItsVersion) {
  // The three product codes as UTF-8, ready for splicing into attributes.
  const std::string installed = Code(kInstalled), newer = Code(kNewer), absent = Code(kNotInstalled);
  const struct {
    std::string attributes;
    bool expected;
  } rows[] = {
      {"condition=\"exist\" path=\"" + installed + "\"", true},
      {"condition=\"EXIST\" path=\"{6a1f0c2e-3b7d-4c55-9e21-1d4b8a7c9f10}\"", true},
      {"condition=\"notexist\" path=\"" + installed + "\"", false},
      {"condition=\"exist\" path=\"" + absent + "\"", false},
      {"condition=\"notexist\" path=\"" + absent + "\"", true},
      {"condition=\">=\" value=\"2.0\" path=\"" + installed + "\"", true},
      {"condition=\"=\" value=\"2.5.1\" path=\"" + installed + "\"", true},
      {"condition=\"=\" value=\"2.5.1.0\" path=\"" + installed + "\"", true},
      {"condition=\">\" value=\"2.5.1\" path=\"" + installed + "\"", false},
      {"condition=\"<\" value=\"3\" path=\"" + installed + "\"", true},
      {"condition=\"<=\" value=\"2.5\" path=\"" + installed + "\"", false},
      {"condition=\">=\" value=\"9.0\" path=\"" + newer + "\"", true},  // as numbers, not as text
      {"condition=\"<\" value=\"10.0.30319.1\" path=\"" + newer + "\"", true},
      // A product that is not installed has version 0.0.0.0.
      {"condition=\"<\" value=\"1.0\" path=\"" + absent + "\"", true},
      {"condition=\"=\" value=\"0.0.0.0\" path=\"" + absent + "\"", true},
      {"condition=\">\" value=\"0\" path=\"" + absent + "\"", false},
      // Malformed codes and conditions make the check false, notexist too.
      {"condition=\"notexist\" path=\"F00DBABE-0000-4000-8000-000000000001\"", false},
      {"condition=\"notexist\" path=\"{F00DBABE-0000-4000-8000-00000000001}\"", false},
      {"condition=\"notexist\" path=\"{F00DBABE-0000-4000-8000-0000000000G1}\"", false},
      {"condition=\"notexist\" path=\" " + absent + "\"", false},
      {"condition=\"notexist\" path=\"\"", false},
      {"condition=\"notexist\"", false},
      {"condition=\"is\" value=\"2.5.1\" path=\"" + installed + "\"", false},
      {"condition=\"md5\" value=\"2.5.1\" path=\"" + installed + "\"", false},
      {"condition=\"==\" value=\"2.5.1\" path=\"" + installed + "\"", false},
      {"path=\"" + installed + "\"", false},
  };
  // Each row is wrapped in an msi check and judged against the products the fixture registered.
  for (const auto& row : rows) EXPECT_EQ(Check(MsiCheck(row.attributes)), row.expected) << row.attributes;
  // What the machine says now, not what it said when the package was written.
  machine.RemoveInstalledProduct(kInstalled);
  EXPECT_FALSE(Check(MsiCheck("condition=\"exist\" path=\"" + installed + "\"")));
  EXPECT_TRUE(Check(MsiCheck("condition=\"<\" value=\"1\" path=\"" + installed + "\"")));
}

}  // namespace
