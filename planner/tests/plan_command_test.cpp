/*
 * Runs RunPlanCommand, the planner's command-line entry, on UTF-16 argument vectors and checks its
 * exit code and the text it writes to out and err. Tables of bad arguments must each end in
 * kPlanUsageError with a message and no output. The other cases build a package tree on disk with
 * PlanTree, then plan for a profile file, a folder of profiles or a release, lint alone, or hash
 * installers, and look for expected pieces of text or JSON. The signature case passes a
 * ThisMachineFactory, so the hash command reads files and signatures from an in-memory
 * ProfileMachine instead of the disk.
 */
#include <gtest/gtest.h>

#include "installer/startup/package_loader.h"
#include "planner/cli/plan_command.h"
#include "planner/profile/profile_machine.h"
#include "planner/tests/plan_tree.h"
#include "sysinfo/errors.h"
#include "tests/support/known_digests.h"

namespace {

// Turns each UTF-8 literal into the UTF-16 form RunPlanCommand takes, so rows can mix string
// literals with paths from std::filesystem.
std::vector<std::u16string> Args(std::initializer_list<std::string> args) {
  std::vector<std::u16string> out;
  for (const std::string& arg : args) out.push_back(FromUtf8(arg));
  return out;
}

// Each row pairs arguments with a piece of the message expected in err; a substring search lets
// the full message also carry paths. An option after the tree is still parsed, as the trailing
// --arch shows. --this-machine with --os gives the same one-of error as --os with --profile. hash
// takes one existing folder and no options.
TEST(PlanCommand, RefusesWhatItCannotDo) {
  PlanTree tree;
  const std::string root = tree.Root().string();
  const struct {
    std::vector<std::u16string> args;
    std::string error;
  } rows[] = {
      {Args({}), "no tree given"},
      {Args({root}), "give one of --profile, --profiles, --os or --this-machine"},
      {Args({"--os", "win7", "--profile", "p.xml", root}), "give one of --profile, --profiles, --os or --this-machine"},
      {Args({"--os", "win7", root, root}), "more than one tree"},
      {Args({"--os", "win7", "--frobnicate", root}), "unknown option --frobnicate"},
      {Args({"--os", "win7", root, "--arch"}), "--arch needs a value"},
      {Args({"--os", "win7", "--wow64", "yes", root}), "--wow64 takes 0 or 1"},
      {Args({"--os", "win95", root}), "unknown release \"win95\""},
      {Args({"--os", "win7", "--lang", "de", root}), "--lang de is no number"},
      {Args({"--os", "win7", root + "/none"}), "is no folder"},
      {Args({"--profile", root + "/none.xml", root}), "none.xml: the file cannot be read"},
      {Args({"--os", "win7", "--settings", root + "/none.xml", root}), "cannot be read"},
      {Args({"--this-machine", "--os", "win7", root}), "give one of --profile, --profiles, --os or --this-machine"},
      {Args({"--this-machine", "--settings", "s.xml", root}), "--settings does not go with --this-machine"},
      {Args({"--this-machine", root}), "--this-machine plans only on Windows"},
      {Args({"hash"}), "hash takes one tree and nothing else"},
      {Args({"hash", root, root}), "hash takes one tree and nothing else"},
      {Args({"hash", "--json", root}), "hash takes one tree and nothing else"},
      {Args({"hash", root + "/none"}), "is no folder"},
  };
  for (const auto& row : rows) {
    std::string out, err;
    // Streaming the row's error after the check makes a failing row name itself.
    EXPECT_EQ(RunPlanCommand(row.args, out, err), kPlanUsageError) << row.error;
    EXPECT_NE(err.find(row.error), std::string::npos) << err;
    // A refused command writes nothing to out.
    EXPECT_TRUE(out.empty());
  }
}

// The profile's name and release make up the Machine line. --app-path changes the folder the tree
// is shown under, so the installer reads D:\Setup\a\a.exe rather than the C:\Korvel path the other
// tests show.
TEST(PlanCommand, PlansForAProfileFile) {
  PlanTree tree;
  tree.Package("tree/a", R"(<package id="a" name="A"><install><cmd path="a.exe"/></install></package>)");
  tree.Write("tree/a/a.exe", "MZ");
  // The profile text starts with three escaped bytes ahead of the markup and holds a non-ASCII
  // name; the expected Machine line shows that name unchanged and winxp-sp3 as version
  // 5.1.2600.5512.
  tree.Write("xp.xml", "\xEF\xBB\xBF<profile name=\"Altes Büro\" release=\"winxp-sp3\" arch=\"x86\"/>");
  std::string out, err;
  EXPECT_EQ(RunPlanCommand(Args({"--profile", (tree.Root() / "xp.xml").string(), "--app-path", "D:\\Setup",
                                 (tree.Root() / "tree").string()}),
                           out, err),
            kPlanClean)
      << err;
  EXPECT_NE(out.find("Machine: Altes Büro: Windows 5.1.2600.5512, x86, language 1031\n"), std::string::npos) << out;
  // The space after a.exe is the command's empty param joined to the path.
  EXPECT_NE(out.find("  1. D:\\Setup\\a\\a.exe \n"), std::string::npos) << out;
  EXPECT_TRUE(err.empty());
}

// Each profile in the folder becomes one column named by its file stem, in name order, so a-win10
// comes before b-xp although it was written later. Expected cells: x is offered and checked, - is
// left out, and o is offered but unchecked, as Alt is with checked="0" and an os check that holds
// only on XP.
TEST(PlanCommand, PlansEveryProfileOfAFolderSideBySide) {
  PlanTree tree;
  tree.Package("tree/new", R"(<package id="new" name="Neu"><check type="os" condition=">=" value="6.1"/>
<install><cmd path="a.exe"/></install></package>)");
  tree.Package("tree/old", R"(<package id="old" name="Alt" checked="0"><check type="os" condition="<" value="6.0"/>
<install><cmd path="a.exe"/></install></package>)");
  tree.Package("tree/both", R"(<package id="both" name="Beide"><install><cmd path="a.exe"/></install></package>)");
  for (const char* folder : {"new", "old", "both"}) tree.Write(std::string("tree/") + folder + "/a.exe", "MZ");
  tree.Write("profiles/b-xp.xml", "<profile release=\"winxp-sp3\" arch=\"x86\"/>");
  tree.Write("profiles/a-win10.XML", "<profile release=\"win10\"/>");
  // Only XML profiles count, the extension matched in any case, so notes.txt adds no column.
  tree.Write("profiles/notes.txt", "not a profile");
  std::string out, err;
  const int code = RunPlanCommand(
      Args({"--profiles", (tree.Root() / "profiles").string(), (tree.Root() / "tree").string()}), out, err);
  EXPECT_EQ(code, kPlanClean) << err;
  EXPECT_NE(out.find("Package  a-win10  b-xp\n"
                     "Beide    x        x\n"
                     "Neu      x        -\n"
                     "Alt      -        o\n"),
            std::string::npos)
      << out;
}

// --json writes a single document: a schema tag, the release and its reference version, null for
// settingsFile when the tree has none, and strings escaped with backslash doubled and tab as \t.
// The unknown service check on command 2 yields warning KP110, which sets the exit code to
// kPlanWarnings. KP120 comes as information because neither command names a sha256.
TEST(PlanCommand, WritesOneJsonDocument) {
  PlanTree tree;
  // The desc value holds a literal tab character inside the raw string.
  tree.Package("tree/a", R"(<package id="a" name="A \x" desc="tab	here"><install><cmd path="a.exe"/>
<cmd path="a.exe"><check type="service"/></cmd></install></package>)");
  tree.Write("tree/a/a.exe", "MZ");
  std::string out, err;
  EXPECT_EQ(RunPlanCommand(Args({"--json", "--os", "win7-sp1", (tree.Root() / "tree").string()}), out, err),
            kPlanWarnings)
      << err;
  for (const char* expected :
       {"{\"schema\": \"korvelplan/1\"", "\"release\": \"win7-sp1\", \"referenceVersion\": \"6.1.7601.17514\"",
        "\"settingsFile\": null", "\"name\": \"A \\\\x\"", "\"desc\": \"tab\\there\"",
        "\"run\": [\"C:\\\\Korvel\\\\a\\\\a.exe \"]", "\"command\": 2",
        "\"reason\": \"command check: check type \\\"service\\\" is unknown\"", "\"code\": \"KP110\", \"severity\": \"warning\"",
        "\"code\": \"KP120\", \"severity\": \"information\""})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin:\n" << out;
  // The document ends with a newline.
  EXPECT_EQ(out.back(), '\n');
}

// Each package is linted alone with --lint-only, and the exit code follows the most severe
// finding. Information (KP120) still exits clean, an unknown prereq gives warning KP106, and
// errors come from an XML declaration, a sha256 that does not match the file, and the given
// thumbprint. The first row names a signer, so it has no findings at all.
TEST(PlanCommand, ExitCodeTellsTheWorstFinding) {
  const struct {
    std::string markup;
    int code;
    const char* finding;  // a finding the text shows, with its severity
  } rows[] = {
      {R"(<package id="a" name="A"><install><cmd path="a.exe" signer="X"/></install></package>)", kPlanClean,
       "Findings: none\n"},
      {R"(<package id="a" name="A"><install><cmd path="a.exe"/></install></package>)", kPlanClean,
       ":1:36: KP120 information: cmd names no sha256"},
      {R"(<package id="a" name="A" prereq="nobody"><install><cmd path="a.exe" signer="X"/></install></package>)",
       kPlanWarnings, ": KP106 warning: prereq \"nobody\""},
      {R"(<?xml version="1.0"?><package id="a" name="A"><install><cmd path="a.exe" signer="X"/></install></package>)",
       kPlanErrors, ":1:1: KP101 error: "},
      {R"(<package id="a" name="A"><install><cmd path="a.exe" sha256=")" EMPTY_SHA256 R"("/></install></package>)",
       kPlanErrors, ": KP118 error: sha256 \"" EMPTY_SHA256 "\" does not match"},
      {R"(<package id="a" name="A"><install><cmd path="a.exe" thumbprint="a9993e36"/></install></package>)",
       kPlanErrors, ": KP119 error: thumbprint \"a9993e36\""},
  };
  for (const auto& row : rows) {
    PlanTree tree;
    tree.Package("a", row.markup);
    // Every installer holds "MZ", so the digest of empty content in the fifth row cannot match it.
    tree.Write("a/a.exe", "MZ");
    std::string out, err;
    EXPECT_EQ(RunPlanCommand(Args({"--lint-only", tree.Root().string()}), out, err), row.code) << row.markup << out << err;
    EXPECT_NE(out.find(row.finding), std::string::npos) << row.finding << "\nin:\n" << out;
    // A lint plans for no machine, so no Machine line appears.
    EXPECT_EQ(out.find("Machine:"), std::string::npos) << "a lint alone plans nothing";
  }
}

// Without --require-integrity the bare command runs. With it, the command moves to Not offered
// with kNoIntegrityReason, yet the exit code stays kPlanClean.
TEST(PlanCommand, PlansAStartWithRequireIntegrity) {
  PlanTree tree;
  tree.Package("a", R"(<package id="a" name="A"><install><cmd path="a.exe"/></install></package>)");
  tree.Write("a/a.exe", "MZ");
  const std::string root = tree.Root().string();
  const struct {
    std::vector<std::u16string> args;
    std::string shown;
  } rows[] = {
      {Args({"--os", "win7", root}), "  1. C:\\Korvel\\a\\a.exe \n"},
      {Args({"--os", "win7", "--require-integrity", root}),
       "Not offered:\n  C:\\Korvel\\a\\package.xml, command 1 \"A\" (C:\\Korvel\\a\\a.exe): " +
           ToUtf8(kNoIntegrityReason) + "\n"},
  };
  for (const auto& row : rows) {
    std::string out, err;
    EXPECT_EQ(RunPlanCommand(row.args, out, err), kPlanClean) << err;
    EXPECT_NE(out.find(row.shown), std::string::npos) << row.shown << "\nin:\n" << out;
  }
}

TEST(PlanCommand, HashesTheInstallersOfTheTreeInOrder) {
  PlanTree tree;
  // Only the last install element counts, as for Korvel; commands keep their numbers when their
  // installer is missing or lies outside the tree.
  tree.Package("b", R"(<package id="b" name="B"><variable name="sub" value="bin"/><install>
<cmd path="gone.exe"/><cmd path="%package%\%sub%\Empty.exe"/><cmd path="%windir%\notepad.exe"/>
<cmd path="setup.exe" sha256="stale"/><cmd path="C:\Windows\setup.exe"/></install></package>)");
  // The file is written in lower case while the cmd names Empty.exe; the line still finds it and
  // shows the cmd's spelling with %package% and %sub% replaced.
  tree.Write("b/bin/empty.exe", "");
  tree.Write("b/setup.exe", "abc");
  tree.Package("a", R"(<package id="a" name="A"><install><cmd path="old.exe"/></install>
<install><cmd path="%app%\b\setup.exe"/><check type="os" condition=">" value="99"/><cmd path="..\b\setup.exe"/></install></package>)");
  tree.Write("a/old.exe", "abc");
  tree.Package("c", R"(<package id="c" name="C"><install><cmd path="gone.exe"/></install></package>)");
  std::string out, err;
  EXPECT_EQ(RunPlanCommand(Args({"hash", tree.Root().string()}), out, err), kPlanClean) << err;
  EXPECT_EQ(out, "C:\\Korvel\\a\\package.xml, command 1 (C:\\Korvel\\b\\setup.exe): sha256=\"" ABC_SHA256 "\"\n"
                 "C:\\Korvel\\a\\package.xml, command 2 (C:\\Korvel\\a\\..\\b\\setup.exe): sha256=\"" ABC_SHA256 "\"\n"
                 "C:\\Korvel\\b\\package.xml, command 2 (C:\\Korvel\\b\\bin\\Empty.exe): sha256=\"" EMPTY_SHA256 "\"\n"
                 "C:\\Korvel\\b\\package.xml, command 4 (C:\\Korvel\\b\\setup.exe): sha256=\"" ABC_SHA256 "\"\n");
  EXPECT_TRUE(err.empty()) << err;

  // A tree without packages prints one sentence and still exits clean.
  PlanTree empty;
  out.clear();
  // out is cleared but err is not; it is still empty from the call above.
  EXPECT_EQ(RunPlanCommand(Args({"hash", empty.Root().string()}), out, err), kPlanClean) << err;
  EXPECT_EQ(out, "No command names an installer file of the tree.\n");
}

// On Windows the hashes come from the machine KorvelPlan runs on, whose trust check reads the
// installers' signatures; here a machine with the tree in memory stands in for it.
TEST(PlanCommand, HashesNameWhoSignedEachInstaller) {
  // The folder on disk stays empty. The factory hands the command a fresh copy of machine on each
  // call, and the hash lines come from that copy's files under C:\Korvel\.
  PlanTree folder;
  ProfileMachine machine(MakeProfile(u"win7-sp1", u"x64", std::nullopt, 1031), {}, u"C:\\Korvel\\");
  machine.AddFile(u"C:\\Korvel\\a\\package.xml",
                  "<package id=\"a\"><install><cmd path=\"trusted.exe\"/><cmd path=\"foreign.exe\"/>"
                  "<cmd path=\"quoted.exe\"/><cmd path=\"plain.exe\"/><cmd path=\"held.exe\"/></install></package>");
  for (const char16_t* name : {u"trusted", u"foreign", u"quoted", u"plain", u"held"})
    machine.AddFile(u"C:\\Korvel\\a\\" + std::u16string(name) + u".exe", "abc");
  // Each signature gives a status, a signer and a thumbprint. A zero status prints as valid and
  // trusted; a nonzero one is shown in hex as not trusted.
  machine.SetSignature(u"C:\\Korvel\\a\\trusted.exe", {0, u"Korvel Example", u"A9993E364706816ABA3E25717850C26C9CD0D89D"});
  machine.SetSignature(u"C:\\Korvel\\a\\foreign.exe", {0x800B0109u, u"Someone Else", u"0000000000000000000000000000000000000000"});
  // A signer containing a quote cannot be written as signer="...", so its line offers the
  // thumbprint instead, plus the trust result.
  machine.SetSignature(u"C:\\Korvel\\a\\quoted.exe", {0, u"Say \"hi\" Ltd", u"A9993E364706816ABA3E25717850C26C9CD0D89D"});
  // The locked file cannot be read. That makes the whole hash command exit with kPlanUsageError,
  // while the earlier lines are still printed.
  machine.LockForWriting(u"C:\\Korvel\\a\\held.exe");
  const ThisMachineFactory thisMachine = [&](const std::u16string&) { return std::make_unique<ProfileMachine>(machine); };

  std::string out, err;
  EXPECT_EQ(RunPlanCommand(Args({"hash", folder.Root().string()}), out, err, thisMachine), kPlanUsageError)
      << "an installer that cannot be read is an input error";
  const std::string digest = "sha256=\"" ABC_SHA256 "\"", unread = ": cannot be read: ";
  // The comparison stops after the last ": cannot be read: " because the rest is the machine's own
  // message. plain.exe has no signature, so its line carries only the digest.
  EXPECT_EQ(out.substr(0, out.rfind(unread) + unread.size()),
            "C:\\Korvel\\a\\package.xml, command 1 (C:\\Korvel\\a\\trusted.exe): " + digest +
                " signer=\"Korvel Example\"  (signature valid and trusted on this machine)\n"
                "C:\\Korvel\\a\\package.xml, command 2 (C:\\Korvel\\a\\foreign.exe): " + digest +
                " signer=\"Someone Else\"  (signature not trusted on this machine: 0x800B0109)\n"
                "C:\\Korvel\\a\\package.xml, command 3 (C:\\Korvel\\a\\quoted.exe): " + digest +
                "  (signer Say \"hi\" Ltd cannot be written, since a quote ends a value: "
                "thumbprint=\"A9993E364706816ABA3E25717850C26C9CD0D89D\" names its certificate; "
                "signature valid and trusted on this machine)\n" +
                "C:\\Korvel\\a\\package.xml, command 4 (C:\\Korvel\\a\\plain.exe): " + digest + "\n"
                "C:\\Korvel\\a\\package.xml, command 5 (C:\\Korvel\\a\\held.exe)" + unread);
  // The machine's message for the locked file follows, in German and encoded as UTF-8.
  EXPECT_NE(out.find("held.exe kann nicht ge\xC3\xB6" "ffnet werden"), std::string::npos) << out;
}

}  // namespace
