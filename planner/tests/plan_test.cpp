/*
 * Calls MakePlan on PlanRequests built from a PlanTree on disk and a machine profile, then checks
 * the plan. It checks MainRows (one per package), DetailRows (one per command), the command lines
 * that would run, the commands left out with reasons, and values such as countdown, restart and
 * window. The output of PlanText and PlanJson is checked by substring. The fixture plans for
 * win7-sp1 x64 with one known file. Several tests change the request and call MakePlan again, and
 * each new plan follows the changed request.
 */
#include <gtest/gtest.h>

#include "installer/startup/package_loader.h"
#include "planner/plan/plan.h"
#include "planner/plan/plan_json.h"
#include "planner/plan/plan_text.h"
#include "planner/tests/plan_tree.h"
#include "sysinfo/errors.h"

namespace {

// Renders a row as "[x] " or "[ ] " by Checked, then Group/Name. An empty group leaves a leading
// slash, as in "/B".
std::vector<std::string> Names(const std::vector<PlanRow>& rows) {
  std::vector<std::string> out;
  for (const PlanRow& row : rows) out.push_back((row.Checked ? "[x] " : "[ ] ") + ToUtf8(row.Group) + "/" + ToUtf8(row.Name));
  return out;
}

std::vector<std::string> Utf8(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& text : texts) out.push_back(ToUtf8(text));
  return out;
}

// One string per left-out command: file, command number, name and reason. The number is 0 when the
// whole package is left out, as with the old package below.
std::vector<std::string> Reasons(const Plan& plan) {
  std::vector<std::string> out;
  for (const NotOffered& left : plan.LeftOut.Items)
    out.push_back(ToUtf8(left.File) + " #" + std::to_string(left.Command) + " " + ToUtf8(left.Name) + ": " + ToUtf8(left.Reason));
  return out;
}

class PlanTest : public ::testing::Test {
protected:
  PlanTree tree;
  PlanRequest request;
  // The profile gets one file with a version and an empty third field, which the file checks below
  // read.
  PlanTest() {
    request.Tree = tree.Root();
    request.Profile = MakeProfile(u"win7-sp1", u"x64", std::nullopt, 1031);
    request.Profile.Files.push_back({u"C:\\Windows\\system32\\msvcr100.dll", u"10.0.30319.1", u""});
  }
};

// VC 2010 is offered because the profile's 10.0.30319.1 is below 10.0.40219.325. Its x64 command
// matches the profile, and the x86 command names no arch, so both run. Viewer is unchecked by
// checked="0", so none of its commands run. Its ia64 command is left out by arch as command 2. The
// old package's os check fails, so the package is left out as command 0.
TEST_F(PlanTest, ListsAndRunsWhatKorvelWouldOnThatMachine) {
  tree.Package("runtime", R"(<package id="vc" name="VC 2010" group="Laufzeit" priority="10">
  <check type="file" condition="<" value="10.0.40219.325" path="%windir%\system32\msvcr100.dll"/>
  <install><cmd path="vcredist_x64.exe" param="/q" arch="x64"/><cmd path="vcredist_x86.exe" param="/q"/></install>
</package>)");
  tree.Write("runtime/VCRedist_X64.EXE", "MZ");
  tree.Write("runtime/vcredist_x86.exe", "MZ");
  tree.Package("tools/viewer", R"(<package id="viewer" name="Viewer" group="Werkzeuge" prereq="vc" checked="0">
  <install><cmd name="Viewer MSI" path="%package%\Viewer Setup.msi"/><cmd path="ia64.exe" arch="IA64"/></install>
</package>)");
  tree.Write("tools/viewer/Viewer Setup.msi", "x");
  tree.Package("old", R"(<package id="old" name="Old"><check type="os" condition="<" value="6.0"/><install/></package>)");

  const Plan plan = MakePlan(request);
  EXPECT_EQ(ToUtf8(plan.ReferenceVersion), "6.1.7601.17514");
  // A 64-bit profile plans with Wow64 set.
  EXPECT_TRUE(plan.Wow64);
  EXPECT_TRUE(plan.WindowShown);
  EXPECT_EQ(plan.PackageFiles.size(), 3u);
  EXPECT_EQ(Names(plan.MainRows), (std::vector<std::string>{"[x] Laufzeit/VC 2010", "[ ] Werkzeuge/Viewer"}));
  EXPECT_EQ(Names(plan.DetailRows),
            (std::vector<std::string>{"[x] Laufzeit/VC 2010", "[x] Laufzeit/VC 2010", "[ ] Werkzeuge/Viewer MSI"}));
  // Paths as the loader makes them: lowered, in the package's folder.
  EXPECT_EQ(Utf8(plan.Commands), (std::vector<std::string>{"C:\\Korvel\\runtime\\vcredist_x64.exe /q",
                                                           "C:\\Korvel\\runtime\\vcredist_x86.exe /q"}));
  EXPECT_EQ(Reasons(plan),
            (std::vector<std::string>{
                "C:\\Korvel\\old\\package.xml #0 : package check: os 6.1.7601.17514 < 6.0 is false",
                "C:\\Korvel\\tools\\viewer\\package.xml #2 Viewer: arch ia64 does not match x64"}));
  // With no settings file the countdown is 30 s and running, and there is no restart.
  EXPECT_EQ(plan.CountdownSeconds, 30);
  EXPECT_TRUE(plan.CountdownRunning);
  EXPECT_FALSE(plan.Restart);
}

TEST_F(PlanTest, ChecksPrerequisitesAndRunsMsiThroughTheInstaller) {
  // A checked package checks the one it needs when that one was loaded before it.
  tree.Package("c", R"(<package id="c" name="C" prereq="b"><install><cmd path="c d.msi" param="/qn"/></install></package>)");
  tree.Write("c/c d.msi", "x");
  tree.Package("b", R"(<package id="b" name="B" checked="0"><install><cmd path="b.exe"/></install></package>)");
  tree.Write("b/b.exe", "MZ");
  const Plan plan = MakePlan(request);
  EXPECT_EQ(Names(plan.MainRows), (std::vector<std::string>{"[x] /B", "[x] /C"}));
  EXPECT_EQ(Utf8(plan.Commands),
            (std::vector<std::string>{"C:\\Korvel\\b\\b.exe ", "msiexec.exe /i \"C:\\Korvel\\c\\c d.msi\" /qn"}));
}

// The tree's Korvel.XML is read without being asked for. Its set element unchecks A, the timer
// sets 5 s, and RebootWhenFinish sets Restart. Nothing is checked, so nothing runs.
TEST_F(PlanTest, TakesTheSettingsFileKorvelWouldRead) {
  tree.Package("a", R"(<package id="a" name="A"><install><cmd path="a.exe"/></install></package>)");
  tree.Write("a/a.exe", "MZ");
  tree.Write("Korvel.XML", R"(<settings RebootWhenFinish="1"><set component="a" checked="0"/><timer value="5"/></settings>)");
  Plan plan = MakePlan(request);
  EXPECT_EQ(ToUtf8(plan.SettingsFile), "C:\\Korvel\\Korvel.XML");
  EXPECT_EQ(Names(plan.MainRows), (std::vector<std::string>{"[ ] /A"}));
  EXPECT_EQ(plan.CountdownSeconds, 5);
  EXPECT_TRUE(plan.Commands.empty());
  EXPECT_TRUE(plan.Restart);

  tree.Write("own.xml", R"(<settings><timer enabled="0"/></settings>)");
  // With own.xml given, plan.SettingsFile still names the tree's Korvel.XML, but the rows,
  // countdown and restart follow own.xml: A checked again, timer stopped, no restart.
  request.SettingsFile = tree.Root() / "own.xml";
  plan = MakePlan(request);
  EXPECT_EQ(ToUtf8(plan.SettingsFile), "C:\\Korvel\\Korvel.XML");
  EXPECT_EQ(Names(plan.MainRows), (std::vector<std::string>{"[x] /A"}));
  EXPECT_FALSE(plan.CountdownRunning);
  EXPECT_FALSE(plan.Restart);
}

// When no command can be offered, Korvel shows no window and the plan carries a message. With
// Silent the message is empty, and the text says nothing is to be installed.
TEST_F(PlanTest, SaysWhenNothingIsToInstall) {
  tree.Package("a", R"(<package id="a" name="A"><install><cmd path="gone.exe"/></install></package>)");
  Plan plan = MakePlan(request);
  EXPECT_FALSE(plan.WindowShown);
  EXPECT_EQ(ToUtf8(plan.Message), "Alle Elemente sind schon aktuell!");
  EXPECT_EQ(Reasons(plan), (std::vector<std::string>{"C:\\Korvel\\a\\package.xml #1 A: installer file "
                                                     "C:\\Korvel\\a\\gone.exe does not exist"}));
  request.Switches.Silent = true;
  plan = MakePlan(request);
  EXPECT_TRUE(plan.Message.empty());
  EXPECT_NE(ToUtf8(PlanText(plan)).find("Nothing to install: Korvel shows no window and ends."), std::string::npos);
}

// "new" is left out because its condition is read as the literal text "&gt;=", which is unknown.
// "fix" matches although the profile's md5 is in upper case and the check's value in lower case.
// "xp" fails on win7.
TEST_F(PlanTest, FollowsTheProfilesFilesAndRelease) {
  tree.Package("a", R"(<package id="a" name="A"><install>
  <cmd name="new" path="a.exe"><check type="file" condition="&gt;=" value="10.0" path="%windir%\system32\msvcr100.dll"/></cmd>
  <cmd name="fix" path="a.exe"><check type="file" condition="md5" value="900150983cd24fb0d6963f7d28e17f72" path="C:\x.dll"/></cmd>
  <cmd name="xp" path="a.exe"><check type="os" condition="<" value="6.0"/></cmd>
</install></package>)");
  tree.Write("a/a.exe", "MZ");
  request.Profile.Files.push_back({u"C:\\x.dll", u"", u"900150983CD24FB0D6963F7D28E17F72"});
  Plan plan = MakePlan(request);
  EXPECT_EQ(Names(plan.DetailRows), (std::vector<std::string>{"[x] /fix"}));
  EXPECT_EQ(Reasons(plan)[0], "C:\\Korvel\\a\\package.xml #1 new: command check: file version of "
                              "C:\\Windows\\system32\\msvcr100.dll: condition \"&gt;=\" is unknown");

  // The same tree planned for Windows XP, one plan after the other in the same process.
  request.Profile = MakeProfile(u"winxp-sp3", u"x86", std::nullopt, 1031);
  // For XP only "xp" remains: the new profile lists no files, so both file checks fail. Wow64 is
  // off for x86.
  plan = MakePlan(request);
  EXPECT_EQ(Names(plan.DetailRows), (std::vector<std::string>{"[x] /xp"}));
  EXPECT_FALSE(plan.Wow64);
}

// The profile lists registry values and MSI products. "native" reads the 64-bit view, 2.5 >= 2.0.
// "wow" reads the 32-bit view, where "is" matches Old to old regardless of case. "user" is left
// out because the key is absent, and its reason shortens HKEY_CURRENT_USER to HKCU. "runtime"
// finds the product code although it is given in lower case, and 1.2.3 < 1.3 holds. "absent" names
// no listed product.
TEST_F(PlanTest, EvaluatesRegistryAndMsiChecksOnTheProfilesRegistryAndProducts) {
  tree.Package("a", R"(<package id="a" name="A"><install>
  <cmd name="native" path="a.exe"><check type="registry" condition=">=" value="2.0" path="HKLM\Software\V" name="Version"/></cmd>
  <cmd name="wow" path="a.exe"><check type="registry" condition="is" value="old" path="HKLM\Software\V" name="Edition" view="32"/></cmd>
  <cmd name="user" path="a.exe"><check type="registry" condition="exist" path="HKEY_CURRENT_USER\Software\V"/></cmd>
  <cmd name="runtime" path="a.exe"><check type="msi" condition="<" value="1.3" path="{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}"/></cmd>
  <cmd name="absent" path="a.exe"><check type="msi" condition="exist" path="{0B8E5F4A-9C2D-4E11-8A3B-7F6E5D4C3B2A}"/></cmd>
</install></package>)");
  tree.Write("a/a.exe", "MZ");
  const std::u16string machine =
      u"<registry root=\"HKLM\" view=\"64\" key=\"Software\\V\" name=\"Version\" data=\"2.5\"/>"
      u"<registry root=\"HKLM\" view=\"32\" key=\"Software\\V\" name=\"Version\" data=\"1.5\"/>"
      u"<registry root=\"HKLM\" view=\"32\" key=\"Software\\V\" name=\"Edition\" data=\"Old\"/>"
      u"<msi code=\"{6a1f0c2e-3b7d-4c55-9e21-1d4b8a7c9f10}\" version=\"1.2.3\"/>";
  request.Profile = ParseProfile(u"<profile release=\"win7-sp1\" arch=\"x64\">" + machine + u"</profile>", u"p.xml");
  Plan plan = MakePlan(request);
  EXPECT_EQ(Names(plan.DetailRows), (std::vector<std::string>{"[x] /native", "[x] /wow", "[x] /runtime"}));
  EXPECT_EQ(Reasons(plan),
            (std::vector<std::string>{
                "C:\\Korvel\\a\\package.xml #3 user: command check: registry key HKCU\\Software\\V does not exist",
                "C:\\Korvel\\a\\package.xml #5 absent: command check: msi {0B8E5F4A-9C2D-4E11-8A3B-7F6E5D4C3B2A} is not "
                "installed"}));

  // On 32-bit Windows the one registry holds what was written last, the 32-bit view's.
  request.Profile = ParseProfile(u"<profile release=\"winxp-sp3\" arch=\"x86\">" + machine + u"</profile>", u"p.xml");
  plan = MakePlan(request);
  // On x86, "native" fails because its check sees 1.5.
  EXPECT_EQ(Names(plan.DetailRows), (std::vector<std::string>{"[x] /wow", "[x] /runtime"}));
  EXPECT_EQ(Reasons(plan)[0],
            "C:\\Korvel\\a\\package.xml #1 native: command check: registry HKLM\\Software\\V\\Version 1.5 >= 2.0 is false");
}

// In the main row, the parentheses hold 50, the group and the id. b.exe was never written, so
// command 2 appears under Not offered and only command 1 runs.
TEST_F(PlanTest, TextShowsViewsRunAndReasons) {
  tree.Package("a", R"(<package id="a" name="A" group="G"><install><cmd path="a.exe" param="/s"/><cmd path="b.exe"/></install></package>)");
  tree.Write("a/a.exe", "MZ");
  const std::string text = ToUtf8(PlanText(MakePlan(request)));
  for (const char* expected :
       {"Machine: win7-sp1 x64: Windows 6.1.7601.17514, x64, 32-bit Korvel on 64-bit Windows, language 1031\n",
        "Settings file: none\n", "Installation (one row per package)\n  G\n    [x] A  (50;G;a)\n",
        "Detailliert (one row per command)\n  G\n    [x] A: C:\\Korvel\\a\\a.exe /s\n", "Countdown: 30 s, running\n",
        "  1. C:\\Korvel\\a\\a.exe /s\n",
        "Not offered:\n  C:\\Korvel\\a\\package.xml, command 2 \"A\" (C:\\Korvel\\a\\b.exe): installer file"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
}

TEST_F(PlanTest, ShowsWhatEachCommandsInstallerMustBe) {
  // Values as the loader reads them: placeholders replaced, any letter case, empty ones kept.
  tree.Package("a", R"(<package id="a" name="A"><variable name="h" value="0123"/><install>
  <cmd name="hashed" path="a.exe" sha256="%h%abcDEF" signer='Contoso, Ltd.'/>
  <cmd name="pinned" path="a.exe" THUMBPRINT="" Signer="Contoso"/>
  <cmd name="bare" path="a.exe"/></install></package>)");
  tree.Write("a/a.exe", "MZ");
  const Plan plan = MakePlan(request);

  const std::string text = ToUtf8(PlanText(plan));
  // A row prints only the integrity attributes its cmd names, in the order sha256, signer,
  // thumbprint. The empty thumbprint is kept and printed as "".
  for (const char* expected : {"    [x] hashed: C:\\Korvel\\a\\a.exe  sha256=\"0123abcDEF\" signer=\"Contoso, Ltd.\"\n",
                               "    [x] pinned: C:\\Korvel\\a\\a.exe  signer=\"Contoso\" thumbprint=\"\"\n",
                               "    [x] bare: C:\\Korvel\\a\\a.exe\n", "    [x] A  (50;;a)\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;

  const std::string json = PlanJson(u"tree", {plan}, {});
  const std::size_t details = json.find("\"detailRows\"");
  ASSERT_NE(details, std::string::npos) << json;
  // The first "sha256" in the JSON lies after detailRows, so main rows carry no integrity fields.
  EXPECT_EQ(json.find("\"sha256\""), json.find("\"sha256\"", details)) << "a main row names no installer:\n" << json;
  // In JSON an attribute the cmd does not name is null, while an empty one is "".
  for (const char* expected : {"\"sha256\": \"0123abcDEF\", \"signer\": \"Contoso, Ltd.\", \"thumbprint\": null,",
                               "\"sha256\": null, \"signer\": \"Contoso\", \"thumbprint\": \"\",",
                               "\"sha256\": null, \"signer\": null, \"thumbprint\": null,"})
    EXPECT_NE(json.find(expected, details), std::string::npos) << expected << "\nin:\n" << json;
}

// A timeout of 60 is kept, and 0 stays 0. A missing or malformed timeout ("1m") takes the run
// timeout from Korvel.XML, or 0 when the settings give none.
TEST_F(PlanTest, ShowsEachCommandsTimeLimitItsOwnOrTheSettingsDefault) {
  tree.Package("a", R"(<package id="a" name="A"><install>
  <cmd name="own" path="a.exe" timeout="60"/><cmd name="none" path="a.exe" timeout="0"/>
  <cmd name="default" path="a.exe"/><cmd name="malformed" path="a.exe" timeout="1m"/></install></package>)");
  tree.Write("a/a.exe", "MZ");
  for (const bool withDefault : {false, true}) {
    // Korvel.XML is rewritten each round, and the next MakePlan reads the new content.
    tree.Write("Korvel.XML", withDefault ? R"(<settings><run timeout="900"/></settings>)" : "<settings/>");
    const Plan plan = MakePlan(request);
    std::vector<std::uint32_t> limits;
    for (const PlanRow& row : plan.DetailRows) limits.push_back(row.TimeoutSeconds);
    const std::uint32_t fallback = withDefault ? 900 : 0;
    EXPECT_EQ(limits, (std::vector<std::uint32_t>{60, 0, fallback, fallback}));
    const std::string text = ToUtf8(PlanText(plan));
    EXPECT_NE(text.find("    [x] own: C:\\Korvel\\a\\a.exe  (ended after 60 s)\n"), std::string::npos) << text;
    // A zero limit prints nothing after the path.
    EXPECT_NE(text.find("    [x] none: C:\\Korvel\\a\\a.exe\n"), std::string::npos) << text;
    EXPECT_NE(PlanJson(u"tree", {plan}, {}).find("\"name\": \"default\", \"id\": \"a\", \"path\": \"C:\\\\Korvel\\\\a\\\\a.exe\", "
                                                 "\"param\": \"\", \"desc\": \"\", \"prereq\": \"\", \"sha256\": null, "
                                                 "\"signer\": null, \"thumbprint\": null, \"timeout\": " +
                                                 std::to_string(fallback) + "}"),
              std::string::npos);
  }
}

// Korvel offers only commands that name something to check when /requireintegrity or the
// settings file's RequireIntegrity="1" asks for it, and a plan follows both.
TEST_F(PlanTest, RequiringIntegrityLeavesOutCommandsThatNameNone) {
  // An empty signer="" still counts as naming something, so only "bare" is ever left out. Rows:
  // only "1" in the settings turns the rule on, "yes" does not, and a settings value of "0" does
  // not switch off the command-line switch.
  tree.Package("a", R"(<package id="a" name="A"><install>
  <cmd name="hashed" path="a.exe" sha256="0"/><cmd name="signed" path="a.exe" signer="X"/>
  <cmd name="pinned" path="a.exe" thumbprint="0"/><cmd name="bare" path="a.exe"/>
  <cmd name="empty" path="a.exe" signer=""/></install></package>)");
  tree.Write("a/a.exe", "MZ");
  const std::vector<std::string> all{"[x] /hashed", "[x] /signed", "[x] /pinned", "[x] /bare", "[x] /empty"};
  const std::vector<std::string> named{"[x] /hashed", "[x] /signed", "[x] /pinned", "[x] /empty"};
  const std::vector<std::string> bareLeftOut{"C:\\Korvel\\a\\package.xml #4 bare: " + ToUtf8(kNoIntegrityReason)};
  const struct {
    bool requireIntegrity;
    const char* settings;  // Korvel.XML; empty: none
    std::vector<std::string> rows, reasons;
  } rows[] = {
      {false, "", all, {}},
      {true, "", named, bareLeftOut},
      {false, "<settings RequireIntegrity=\"1\"/>", named, bareLeftOut},
      {false, "<settings RequireIntegrity=\"yes\"/>", all, {}},
      {true, "<settings RequireIntegrity=\"0\"/>", named, bareLeftOut},
  };
  for (const auto& row : rows) {
    tree.Write("own.xml", row.settings);
    // An empty settings text still writes own.xml but leaves SettingsFile empty, so that row reads
    // no settings file.
    request.SettingsFile = *row.settings ? tree.Root() / "own.xml" : std::filesystem::path();
    request.Switches.RequireIntegrity = row.requireIntegrity;
    const Plan plan = MakePlan(request);
    EXPECT_EQ(Names(plan.DetailRows), row.rows) << row.requireIntegrity << " " << row.settings;
    EXPECT_EQ(Reasons(plan), row.reasons) << row.requireIntegrity << " " << row.settings;
  }
}

}  // namespace
