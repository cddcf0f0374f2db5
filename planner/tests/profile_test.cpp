/*
 * Tests the planner's machine profiles. MakeProfile turns a release name into a profile, and
 * ParseProfile reads one from profile markup. A ProfileMachine built from either answers platform
 * calls for files, registry, environment, directory listings and string order the way that Windows
 * release would. Tests that call sysinfo functions such as IdentifySystem or FileMD5, which take
 * no machine argument, first install the machine with ScopedPlatform; calls made directly on the
 * machine need no scope. PlanTree gives the folder-backed test its own temporary tree.
 */
#include <gtest/gtest.h>

#include "planner/profile/machine_profile.h"
#include "planner/profile/profile_machine.h"
#include "planner/tests/plan_tree.h"
#include "sysinfo/errors.h"
#include "sysinfo/md5.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"

namespace {

// Each release name identifies as the release and service pack it names, through Korvel's own
// identification.
TEST(Releases, IdentifyAsTheReleaseTheyName) {
  // Each row holds the release and arch strings passed to MakeProfile, with the version and
  // architecture name IdentifySystem must report. Rows such as WIN7-SP1 with X64 check that names
  // and architectures match without regard to case, and ia64 must come back as IA64.
  const struct {
    const char16_t* release;
    const char16_t* arch;
    std::u16string version, archName;
  } rows[] = {
      {u"win2000-sp4", u"x86", u"5.0.2195.6688", u"x86"},   {u"winxp", u"x86", u"5.1.2600.0", u"x86"},
      {u"winxp-sp3", u"x86", u"5.1.2600.5512", u"x86"},     {u"winxp64-sp2", u"x64", u"5.2.3790.0", u"x64"},
      {u"server2003-sp1", u"x86", u"5.2.3790.1180", u"x86"}, {u"vista-sp2", u"x64", u"6.0.6002.18005", u"x64"},
      {u"server2008", u"x64", u"6.0.6001.18000", u"x64"},   {u"win7", u"x86", u"6.1.7600.16385", u"x86"},
      {u"WIN7-SP1", u"X64", u"6.1.7601.17514", u"x64"},     {u"server2008r2-sp1", u"ia64", u"6.1.7601.17514", u"IA64"},
      {u"win8", u"x64", u"6.2.9200.16384", u"x64"},         {u"win81", u"x64", u"6.3.9600.16384", u"x64"},
      {u"win10", u"x64", u"10.0.10240.16405", u"x64"},      {u"server2022", u"x64", u"10.0.10240.16405", u"x64"},
  };
  for (const auto& row : rows) {
    const MachineProfile profile = MakeProfile(row.release, row.arch, std::nullopt, 1031);
    ProfileMachine machine(profile, std::filesystem::temp_directory_path(), u"C:\\Korvel\\");
    // Must stay alive while IdentifySystem runs, since that call reaches the machine only through
    // this scope.
    ScopedPlatform scoped(machine);
    TEmulatedOS os;
    TLanguageInfo language;
    IdentifySystem(os, language);
    EXPECT_EQ(ToUtf8(os.Version.ToString()), ToUtf8(row.version)) << ToUtf8(row.release);
    EXPECT_EQ(ToUtf8(os.ArchName()), ToUtf8(row.archName)) << ToUtf8(row.release);
    // The language given to MakeProfile must come back unchanged from identification.
    EXPECT_EQ(language.LanguageID, 1031);
  }
}

// Compares each pair once, with j starting after i, so 4 releases would give 6 comparisons.
TEST(Releases, NamesAreUnique) {
  for (std::size_t i = 0; i < Releases().size(); ++i)
    for (std::size_t j = i + 1; j < Releases().size(); ++j)
      EXPECT_NE(std::u16string(Releases()[i].Name), Releases()[j].Name);
}

TEST(MakeProfile, GivesTheReleasesEnvironment) {
  // The third argument chooses WOW64. nullopt on x64 gives a WOW64 process, where programfiles is
  // the x86 folder and programw6432 the native one. false gives a native 64-bit process. true on
  // x86 still yields no WOW64.
  const MachineProfile wow = MakeProfile(u"win7-sp1", u"x64", std::nullopt, 1033);
  const MachineProfile native64 = MakeProfile(u"win7-sp1", u"x64", false, 1033);
  const MachineProfile x86 = MakeProfile(u"winxp-sp3", u"x86", true, 1033);
  // Looks a variable up by its exact name and returns "(none)" when the profile's environment
  // lacks it, so absence can be asserted as a string.
  const auto value = [](const MachineProfile& p, const std::u16string& name) {
    for (const auto& [n, v] : p.Environment)
      if (n == name) return v;
    return std::u16string(u"(none)");
  };
  EXPECT_TRUE(wow.Wow64);
  EXPECT_EQ(ToUtf8(value(wow, u"programfiles")), "C:\\Program Files (x86)");
  EXPECT_EQ(ToUtf8(value(wow, u"programw6432")), "C:\\Program Files");
  EXPECT_FALSE(native64.Wow64);
  EXPECT_EQ(ToUtf8(value(native64, u"programfiles")), "C:\\Program Files");
  EXPECT_FALSE(x86.Wow64);  // a 32-bit Windows has no WOW64
  EXPECT_EQ(ToUtf8(value(x86, u"programw6432")), "(none)");
  // The folder layout follows the release, not only the architecture: winxp-sp3 gets the older
  // profile folder.
  EXPECT_EQ(ToUtf8(value(x86, u"allusersprofile")), "C:\\Documents and Settings\\All Users");
  // An unknown release and an unknown architecture both throw KorvelError instead of giving a
  // default profile.
  EXPECT_THROW(MakeProfile(u"win95", u"x86", std::nullopt, 1031), KorvelError);
  EXPECT_THROW(MakeProfile(u"win7", u"arm64", std::nullopt, 1031), KorvelError);
}

TEST(ParseProfile, ReadsEnvironmentFilesAndFolders) {
  // The environment element defining tooldir comes after the file that uses %ToolDir%. The name
  // holds a non-ASCII letter, so it must survive the trip through UTF-16 and ToUtf8.
  const MachineProfile profile = ParseProfile(
      u"<profile name=\"Büro\" release=\"win10\" arch=\"x86\" language=\"1033\">"
      u"<file path=\"%ToolDir%\\tool.exe\" version=\"2.5\" md5=\"900150983cd24fb0d6963f7d28e17f72\"/>"
      u"<environment name=\"tooldir\" value=\"E:\\Tools\"/>"
      u"<environment name=\"WINDIR\" value=\"D:\\Win\"/>"
      u"<folder path=\"%programfiles%\\Empty\"/></profile>",
      u"p.xml");
  EXPECT_EQ(ToUtf8(profile.Name), "Büro");
  EXPECT_EQ(profile.Language, 1033u);
  // arch="x86" maps to Architecture 0.
  EXPECT_EQ(profile.Architecture, 0);
  // The release's system files first, then the profile's.
  ASSERT_EQ(profile.Files.size(), 6u);
  EXPECT_EQ(ToUtf8(profile.Files[0].Path), "C:\\Windows\\system32\\kernel32.dll");
  EXPECT_EQ(ToUtf8(profile.Files[0].Version), "10.0.10240.16405");
  // Paths use variables set by any environment element, before or after them.
  EXPECT_EQ(ToUtf8(profile.Files[5].Path), "E:\\Tools\\tool.exe");
  ASSERT_EQ(profile.Folders.size(), 1u);
  // %programfiles% expands from the release's environment because the profile does not set it.
  EXPECT_EQ(ToUtf8(profile.Folders[0]), "C:\\Program Files\\Empty");

  ProfileMachine machine(profile, std::filesystem::temp_directory_path(), u"C:\\Korvel\\");
  ScopedPlatform scoped(machine);
  // WINDIR, set in the profile, is found through %windir%, so variable names match without regard
  // to case.
  EXPECT_EQ(ToUtf8(machine.ExpandVariables(u"%windir%")), "D:\\Win");
  EXPECT_TRUE(machine.FileExists(u"E:\\Tools\\tool.exe"));
  // Paths are matched without regard to case: the version recorded for E:\Tools\tool.exe comes
  // back for e:\tools\tool.exe.
  EXPECT_EQ(ToUtf8(machine.ReadVersionStrings(u"e:\\tools\\tool.exe").File), "2.5");
  // FileMD5 reaches the machine through ScopedPlatform and gets the digest the profile recorded in
  // lower case; DigestHex prints it in upper case.
  EXPECT_EQ(ToUtf8(DigestHex(FileMD5(u"E:\\TOOLS\\tool.EXE"))), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(ParseProfile, RefusesWhatItCannotPlanFor) {
  // Each row is a profile ParseProfile must reject, with the start of the message it must give. An
  // XML declaration counts as the first element. 4294967296 and 18446744073709551616 are each one
  // above the largest DWORD and QWORD. "0x" has no digits, and a product code must have its
  // braces.
  const struct {
    std::u16string text;
    std::string message;
  } rows[] = {
      {u"<?xml version=\"1.0\"?><profile release=\"win7\"/>", "p.xml: the first element is not \"profile\""},
      {u"<machine release=\"win7\"/>", "p.xml: the first element is not \"profile\""},
      {u"<profile/>", "p.xml: unknown release \"\""},
      {u"<profile release=\"win7\" arch=\"arm\"/>", "p.xml: unknown architecture \"arm\""},
      {u"<profile release=\"win7\" language=\"deutsch\"/>", "p.xml: language \"deutsch\" is no number"},
      {u"<profile release=\"win7\"><file path=\"C:\\a\" md5=\"abc\"/></profile>", "p.xml: md5 \"abc\" of C:\\a is not 32"},
      {u"<profile release=\"win7\"><file version=\"1.0\"/></profile>", "p.xml: a file element without path"},
      {u"<profile release=\"win7\"><registry root=\"HKLU\" key=\"k\"/></profile>",
       "p.xml: registry root \"HKLU\" is unknown (HKLM, HKCU, HKCR or HKU)"},
      {u"<profile release=\"win7\"><registry key=\"k\"/></profile>", "p.xml: registry root \"\" is unknown"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" view=\"86\" key=\"k\"/></profile>",
       "p.xml: registry view \"86\" is unknown (32 or 64)"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" name=\"v\"/></profile>", "p.xml: a registry element without key"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" key=\"k\" name=\"v\" type=\"REG_TEXT\"/></profile>",
       "p.xml: registry type \"REG_TEXT\" is unknown"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" key=\"k\" name=\"v\" type=\"REG_DWORD\" data=\"4294967296\"/></profile>",
       "p.xml: registry data \"4294967296\" of k is no REG_DWORD value"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" key=\"k\" name=\"v\" type=\"REG_DWORD\" data=\"-1\"/></profile>",
       "p.xml: registry data \"-1\" of k is no REG_DWORD value"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" key=\"k\" name=\"v\" type=\"REG_QWORD\" data=\"0x\"/></profile>",
       "p.xml: registry data \"0x\" of k is no REG_QWORD value"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" key=\"k\" name=\"v\" type=\"REG_QWORD\" data=\"18446744073709551616\"/></profile>",
       "p.xml: registry data \"18446744073709551616\" of k is no REG_QWORD value"},
      {u"<profile release=\"win7\"><registry root=\"HKLM\" key=\"k\" name=\"v\" type=\"REG_BINARY\" data=\"abc\"/></profile>",
       "p.xml: registry data \"abc\" of k is no REG_BINARY value"},
      {u"<profile release=\"win7\"><msi code=\"6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10\" version=\"1\"/></profile>",
       "p.xml: msi code \"6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10\" is not a product code"},
      {u"<profile release=\"win7\"><msi version=\"1\"/></profile>", "p.xml: msi code \"\" is not a product code"},
  };
  for (const auto& row : rows) {
    try {
      ParseProfile(row.text, u"p.xml");
      // Reached only when nothing was thrown; the row's message tells which text parsed when it
      // should not.
      ADD_FAILURE() << row.message;
    } catch (const KorvelError& error) {
      // Only the prefix is compared, so a message may go on after it. For example, the row without
      // a root stops before the list of roots another row shows. substr never throws here, so a
      // shorter message simply fails the comparison.
      EXPECT_EQ(ToUtf8(error.Message()).substr(0, row.message.size()), row.message);
    }
  }
}

TEST(ParseProfile, ReadsRegistryValuesAsTheSeamReadsThemAndInstalledProducts) {
  // Each row is one registry element with the text and type number ReadRegistryValue gives for it.
  // A missing type reads as type 1, and roots and type names match without regard to case. Hex
  // becomes decimal text, so 0x100000000 gives 4294967296. Binary data is upper-cased, and \0 in
  // REG_MULTI_SZ data becomes a real NUL.
  const struct {
    std::u16string element;
    std::string text;  // the value's text as ReadRegistryValue gives it; "-" for a key alone
    std::uint32_t type;
  } rows[] = {
      {u"<registry root=\"HKLM\" key=\"Software\\V\" name=\"Version\" data=\"2.5\"/>", "2.5", 1},
      {u"<registry root=\"hkey_local_machine\" key=\"Software\\V\" name=\"Path\" type=\"reg_expand_sz\" "
       u"data=\"%windir%\\x\"/>",
       "%windir%\\x", 2},
      {u"<registry root=\"HKLM\" key=\"Software\\V\" name=\"Build\" type=\"REG_DWORD\" data=\"7601\"/>", "7601", 4},
      {u"<registry root=\"HKLM\" key=\"Software\\V\" name=\"Mask\" type=\"REG_DWORD\" data=\"0xFFFFFFFF\"/>", "4294967295", 4},
      {u"<registry root=\"HKLM\" key=\"Software\\V\" name=\"Big\" type=\"REG_QWORD\" data=\"0x100000000\"/>", "4294967296", 11},
      {u"<registry root=\"HKLM\" key=\"Software\\V\" name=\"Max\" type=\"REG_QWORD\" data=\"18446744073709551615\"/>",
       "18446744073709551615", 11},
      {u"<registry root=\"HKLM\" key=\"Software\\V\" name=\"Blob\" type=\"REG_BINARY\" data=\"0aff10\"/>", "0AFF10", 3},
      {u"<registry root=\"HKLM\" key=\"Software\\V\" name=\"List\" type=\"REG_MULTI_SZ\" data=\"a\\0b\\0\"/>",
       std::string("a\0b\0", 4), 7},
      {u"<registry root=\"HKCU\" key=\"Software\\V\" name=\"\"/>", "", 1},
      {u"<registry root=\"HKLM\" key=\"Software\\Only\"/>", "-", 0},
  };
  for (const auto& row : rows) {
    const MachineProfile profile = ParseProfile(u"<profile release=\"win7\">" + row.element + u"</profile>", u"p.xml");
    ASSERT_EQ(profile.Registry.size(), 1u) << ToUtf8(row.element);
    const ProfileRegistryEntry& entry = profile.Registry[0];
    // A key-only element has no Name and its Value is not compared; "-" and 0 are matched for it
    // instead.
    EXPECT_EQ(entry.Name ? ToUtf8(entry.Value.Text) : "-", row.text) << ToUtf8(row.element);
    EXPECT_EQ(entry.Name ? entry.Value.Type : 0u, row.type) << ToUtf8(row.element);
  }
  // A product code is stored upper-cased with its braces, and a missing version attribute reads as
  // an empty string.
  const MachineProfile products = ParseProfile(
      u"<profile release=\"win7\"><msi code=\"{6a1f0c2e-3b7d-4c55-9e21-1d4b8a7c9f10}\" version=\"1.2.3\"/>"
      u"<msi code=\"{0B8E5F4A-9C2D-4E11-8A3B-7F6E5D4C3B2A}\"/></profile>",
      u"p.xml");
  ASSERT_EQ(products.Products.size(), 2u);
  EXPECT_EQ(ToUtf8(products.Products[0].Code), "{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}");
  EXPECT_EQ(ToUtf8(products.Products[0].Version), "1.2.3");
  EXPECT_EQ(ToUtf8(products.Products[1].Version), "");
}

// The registry in the views a profile names: two on a 64-bit Windows, one on a 32-bit one.
TEST(ProfileMachine, HoldsTheProfilesRegistryInItsViewsAndItsProducts) {
  // The same value differs per view, so the text read shows which view answered; Only32 is given
  // only in view 32.
  const std::u16string entries =
      u"<registry root=\"HKLM\" view=\"64\" key=\"Software\\V\" name=\"Version\" data=\"2.0\"/>"
      u"<registry root=\"HKLM\" view=\"32\" key=\"Software\\V\" name=\"Version\" data=\"1.0\"/>"
      u"<registry root=\"HKLM\" view=\"32\" key=\"Software\\Only32\"/>"
      u"<msi code=\"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}\" version=\"1.2.3\"/>";
  // On x64 the native view is the 64-bit one, so it reads 2.0 and lacks Only32. On x86 Native
  // answers like Bits32, reading 1.0 and finding Only32.
  for (const char16_t* arch : {u"x64", u"x86"}) {
    const bool wide = std::u16string(arch) == u"x64";
    SCOPED_TRACE(ToUtf8(arch));
    ProfileMachine machine(ParseProfile(u"<profile release=\"win7\" arch=\"" + std::u16string(arch) + u"\">" + entries +
                                            u"</profile>",
                                        u"p.xml"),
                           {}, u"C:\\Korvel\\");
    const auto version = [&](RegistryView view) {
      // Lower-case key and value names against the profile's mixed case show that registry lookups
      // ignore case. value_or turns a miss into "none", so it shows in the failure text.
      return ToUtf8(machine.ReadRegistryValue(RegistryRoot::LocalMachine, u"software\\v", u"version", view)
                        .value_or(RegistryValue{0, u"none"})
                        .Text);
    };
    EXPECT_EQ(version(RegistryView::Native), wide ? "2.0" : "1.0");
    EXPECT_EQ(version(RegistryView::Bits32), "1.0");
    EXPECT_EQ(machine.RegistryKeyExists(RegistryRoot::LocalMachine, u"Software\\Only32", RegistryView::Native), !wide);
    EXPECT_TRUE(machine.RegistryKeyExists(RegistryRoot::LocalMachine, u"Software\\Only32", RegistryView::Bits32));
    EXPECT_EQ(ToUtf8(machine.InstalledProductVersion(u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}").value_or(u"none")),
              "1.2.3");
  }
}

TEST(ProfileMachine, ShowsTheTreeBelowItsFolderAsWindowsWould) {
  // The tree's files appear below D:\Setup, and own.xml is passed as the settings file shown in
  // place of the tree's Korvel.XML.
  PlanTree tree;
  tree.Write("Tools/Setup.EXE", "MZ");
  tree.Write("Tools/b.txt", "b");
  tree.Write("Tools/A.txt", "a");
  tree.Write("Korvel.XML", "<settings/>");
  tree.Write("own.xml", "<settings title=\"own\"/>");
  ProfileMachine machine(MakeProfile(u"win7-sp1", u"x64", std::nullopt, 1031), tree.Root(), u"D:\\Setup",
                         tree.Root() / "own.xml");
  ScopedPlatform scoped(machine);
  EXPECT_EQ(ToUtf8(machine.AppPath()), "D:\\Setup\\");
  EXPECT_TRUE(machine.FileExists(u"D:\\Setup\\tools\\setup.exe"));
  // Forward slashes, mixed case, an x\.. step through a folder that does not exist and a trailing
  // dot all resolve to Tools\Setup.EXE.
  EXPECT_TRUE(machine.FileExists(u"d:/setup/TOOLS/x/../Setup.exe."));
  // A folder is not reported as a file.
  EXPECT_FALSE(machine.FileExists(u"D:\\Setup\\tools"));
  // The path climbs above the application folder before coming back, and is refused even though it
  // would end inside.
  EXPECT_FALSE(machine.FileExists(u"D:\\Setup\\..\\Setup\\tools\\setup.exe"));  // leaves the tree
  // A name that merely starts with the folder's name, like Setupx, is another folder.
  EXPECT_FALSE(machine.FileExists(u"D:\\Setupx\\tools\\setup.exe"));
  const auto entries = machine.ListDirectory(u"D:\\Setup\\Tools\\");
  ASSERT_TRUE(entries.has_value());
  std::string names;
  for (const DirectoryEntry& entry : *entries) names += ToUtf8(entry.Name) + (entry.IsDirectory ? "/ " : " ");
  // The listing starts with . and .. and sorts names without regard to case, so A.txt precedes
  // b.txt and Setup.EXE.
  EXPECT_EQ(names, "./ ../ A.txt b.txt Setup.EXE ");
  EXPECT_FALSE(machine.ListDirectory(u"D:\\Setup\\none\\").has_value());
  // The settings file given in place of the tree's.
  const auto stream = machine.OpenRead(u"D:\\Setup\\KORVEL.xml");
  // KORVEL.xml finds the tree's Korvel.XML regardless of case, yet the stream has own.xml's size.
  EXPECT_EQ(stream->Size(), std::string("<settings title=\"own\"/>").size());
  // A file that is neither in the tree nor replaced makes OpenRead throw EFOpenError.
  EXPECT_THROW(machine.OpenRead(u"D:\\Setup\\gone.xml"), EFOpenError);
  EXPECT_FALSE(machine.DirectoryIdentity(u"D:\\Setup\\Tools").empty());
  // Case and a trailing backslash do not change a directory's identity.
  EXPECT_EQ(machine.DirectoryIdentity(u"D:\\Setup\\Tools"), machine.DirectoryIdentity(u"D:\\Setup\\tools\\"));
}

// Captions sort as on Windows: punctuation before digits before letters, letters without regard
// to case, so a priority that begins another sorts first.
TEST(ProfileMachine, SortsCaptionsAsWindowsDoes) {
  // No tree and no scope are needed: CompareStrings is called on the machine directly.
  ProfileMachine machine(MakeProfile(u"win7-sp1", u"x64", std::nullopt, 1031), {}, u"C:\\Korvel\\");
  // Each before must sort below its after. 100 precedes 50 and 50 precedes 9 because digits
  // compare one by one, not as numbers. 10;G before 100;G and 5;z before 5a;a because ; sorts
  // below digits and letters. An empty field precedes A, and a precedes B whatever the case.
  // Lower-case a precedes A when nothing else differs.
  const struct {
    std::u16string before, after;
  } rows[] = {
      {u"10;G;a", u"100;G;b"}, {u"100;G;b", u"50;G;a"}, {u"50;G;a", u"9;G;a"},
      {u"50;;x", u"50;A;x"},   {u"50;a;x", u"50;B;x"},  {u"5;z", u"5a;a"},
      {u"50;G;a", u"50;G;A"},
  };
  for (const auto& row : rows) {
    EXPECT_LT(machine.CompareStrings(row.before, row.after), 0) << ToUtf8(row.before) << " / " << ToUtf8(row.after);
    EXPECT_GT(machine.CompareStrings(row.after, row.before), 0) << ToUtf8(row.after) << " / " << ToUtf8(row.before);
  }
  // Identical strings compare as exactly 0.
  EXPECT_EQ(machine.CompareStrings(u"50;G;a", u"50;G;a"), 0);
}

}  // namespace
