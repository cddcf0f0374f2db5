/*
 * Checks that FakePlatform acts as the simulated Windows machine the other tests rely on:
 * case-blind files and folders, variable expansion, Windows-1252 text, process starts, a clock
 * moved by Sleep, the termination flag, registry views and installed products. Each test builds
 * its own FakePlatform, so no state passes between tests. Only ScopedPlatform makes one of them
 * Platform::Current(). Refusals surface as EFOpenError and EFCreateError, whose messages are
 * compared by their start.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

TEST(FakePlatform, FilesAreFoundWithoutRegardToCaseAndDirectoriesAreNotFiles) {
  FakePlatform fake;
  // The file is added in mixed case, and a lower-case lookup must still find it; its folder must
  // not count as a file.
  fake.AddFile(u"C:\\Setup\\Tools\\Package.XML", "<p/>");
  EXPECT_TRUE(fake.FileExists(u"c:\\setup\\tools\\package.xml"));
  EXPECT_FALSE(fake.FileExists(u"C:\\Setup\\Tools"));
  // The folder is named with a trailing backslash, and the listing starts with . and .., so three
  // entries put the file at index 2.
  auto entries = fake.ListDirectory(u"C:\\Setup\\Tools\\");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[2].Name, u"Package.XML");
  EXPECT_FALSE(fake.ListDirectory(u"C:\\Nowhere\\"));
}

TEST(FakePlatform, OpenReadRefusesMissingAndWriteLockedFiles) {
  FakePlatform fake;
  fake.AddFile(u"C:\\a.bin", "abc");
  fake.LockForWriting(u"C:\\a.bin");
  try {
    fake.OpenRead(u"C:\\a.bin");
    FAIL() << "expected EFOpenError";
  } catch (const EFOpenError& e) {
    // rfind from position 0 tests only that the message starts with this text; whatever follows
    // the period and space is not compared.
    EXPECT_EQ(e.Message().rfind(u"Datei C:\\a.bin kann nicht geöffnet werden. ", 0), 0u);
  }
  EXPECT_THROW(fake.OpenRead(u"C:\\missing.bin"), EFOpenError);
}

TEST(FakePlatform, ExpansionKeepsUnknownVariablesAsWritten) {
  FakePlatform fake;
  EXPECT_EQ(fake.ExpandVariables(u"%SystemDrive%\\ZebLog.txt"), u"C:\\ZebLog.txt");
  EXPECT_EQ(fake.ExpandVariables(u"%nosuch%\\x.exe"), u"%nosuch%\\x.exe");
  // The unknown name between the first two percent signs must not use up the second one, which
  // still opens %windir% here.
  EXPECT_EQ(fake.ExpandVariables(u"100% of %windir%"), u"100% of C:\\Windows");
}

TEST(FakePlatform, AnsiIsWindows1252WithQuestionMarkForTheRest) {
  FakePlatform fake;
  EXPECT_EQ(fake.AnsiToUnicode("\xE4\x80"), u"ä€");
  // 中 has no Windows-1252 byte and becomes a question mark, while ä and € keep their single bytes.
  EXPECT_EQ(fake.UnicodeToAnsi(u"ä€中"), "\xE4\x80?");
  EXPECT_EQ(fake.LowerCase(u"ÄÖÜ ABC Ł"), u"äöü abc ł");
}

TEST(FakePlatform, WritesFilesMakesOneDirectoryLevelAndRefusesNamesInUse) {
  FakePlatform fake;
  // MakeDirectory creates one level only: without C:\a nothing is made, as the listing below
  // shows.
  fake.MakeDirectory(u"C:\\a\\b");
  EXPECT_FALSE(fake.ListDirectory(u"C:\\a\\b\\")) << "a directory was made without its parent";
  fake.MakeDirectory(u"C:\\a");
  fake.MakeDirectory(u"C:\\a\\b");
  // A folder takes its name for FileInUse, compared without regard to case.
  EXPECT_TRUE(fake.FileInUse(u"C:\\A\\B")) << "a folder takes the name";
  EXPECT_FALSE(fake.FileInUse(u"C:\\a\\b\\log.txt"));
  {
    const auto stream = fake.CreateForWriting(u"C:\\a\\b\\log.txt");
    EXPECT_EQ(stream->Write("ab", 2), 2u);
    EXPECT_EQ(stream->Write("c", 1), 1u);
    stream->SetTimes(42);
  }
  EXPECT_EQ(fake.FileBytes(u"c:\\a\\b\\LOG.txt"), std::optional<std::string>("abc"));
  EXPECT_EQ(fake.FileTimes(u"C:\\a\\b\\log.txt"), 42u);
  fake.LockForWriting(u"C:\\a\\b\\log.txt");
  EXPECT_TRUE(fake.FileInUse(u"C:\\a\\b\\log.txt"));
  // Three refusals: a write-locked file, a name a folder holds, and a folder that does not exist;
  // each must raise EFCreateError with the path in its message.
  for (const std::u16string path : {u"C:\\a\\b\\log.txt", u"C:\\a\\b", u"C:\\missing\\log.txt"}) {
    try {
      fake.CreateForWriting(path);
      ADD_FAILURE() << "expected EFCreateError for " << ToUtf8(path);
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message().rfind(u"Datei " + path + u" kann nicht erstellt werden. ", 0), 0u) << ToUtf8(e.Message());
    }
  }
  EXPECT_EQ(fake.FileBytes(u"C:\\a\\b\\log.txt"), std::optional<std::string>("abc"));
  // The fake answers 3 for its C: drive and 1 for a drive it does not have.
  EXPECT_EQ(fake.DriveType(u"C:\\"), 3u);
  EXPECT_EQ(fake.DriveType(u"Q:\\"), 1u);
}

TEST(FakePlatform, RecordsStartedProgramsAndSleepsByMovingItsClock) {
  FakePlatform fake;
  // A started process reports ProgramExitCode as its exit code.
  fake.ProgramExitCode = 3010;
  const ProcessStart started = fake.StartProcess(u"", u"setup.exe /q", 0x4200, 1);
  ASSERT_TRUE(started.Process);
  EXPECT_EQ(started.Process->ExitCode(), 3010u);
  // Once StartError is set, a start gives no process and reports that error, yet it is still
  // recorded in Started.
  fake.StartError = 2;
  const ProcessStart refused = fake.StartProcess(u"C:\\Windows\\System32\\msiexec.exe", u"msiexec.exe /i a.msi", 0, 0);
  EXPECT_FALSE(refused.Process);
  EXPECT_EQ(refused.Error, 2u);
  ASSERT_EQ(fake.Started.size(), 2u);
  EXPECT_EQ(fake.Started[0].CommandLine, u"setup.exe /q");
  EXPECT_EQ(fake.Started[0].CreationFlags, 0x4200u);
  EXPECT_EQ(fake.Started[1].ApplicationName, u"C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(fake.Started[1].ShowWindow, 0);

  const std::uint32_t tick = fake.Tick;
  const std::uint64_t time = fake.FileTime;
  // Sleep moves both clocks instead of waiting: Tick by the milliseconds, FileTime in
  // 100-nanosecond units, so 2000 ms add 20,000,000.
  fake.Sleep(2000);
  EXPECT_EQ(fake.Tick, tick + 2000);
  EXPECT_EQ(fake.FileTime, time + 2000 * 10000ULL);
}

TEST(FakePlatform, TheApplicationEndsOnceMarkedAndEachMachineStartsWithItsOwn) {
  FakePlatform first, second;
  EXPECT_FALSE(first.ApplicationTerminating());
  first.MarkApplicationTerminating();
  EXPECT_TRUE(first.ApplicationTerminating());
  EXPECT_FALSE(second.ApplicationTerminating());
  // ScopedPlatform makes first the Platform::Current() for this scope, so the flag is also seen
  // through the global accessor.
  ScopedPlatform installed(first);
  EXPECT_TRUE(Platform::Current().ApplicationTerminating());
}

TEST(FakePlatform, ListsOnlyWhatLiesDirectlyInTheDirectory) {
  FakePlatform fake;
  // b and bc exist only as folders implied by deeper files; TreeTop and Tre share the prefix but
  // are other folders.
  fake.AddFile(u"C:\\Tree\\b\\inner.xml", "");
  fake.AddFile(u"C:\\Tree\\bc\\deeper\\x.xml", "");
  fake.AddFile(u"C:\\Tree\\a.txt", "");
  fake.AddFile(u"C:\\TreeTop\\c.txt", "");
  fake.AddFile(u"C:\\Tre\\d.txt", "");
  const auto entries = fake.ListDirectory(u"c:\\TREE\\");
  ASSERT_TRUE(entries);
  std::vector<std::u16string> names;
  for (const DirectoryEntry& entry : *entries) names.push_back(entry.Name);
  // Only direct children appear, implied folders included, in name order after . and ..; inner.xml
  // and deeper stay out.
  EXPECT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"a.txt", u"b", u"bc"}));
  const auto drive = fake.ListDirectory(u"C:\\");
  ASSERT_TRUE(drive);
  names.clear();
  for (const DirectoryEntry& entry : *drive) names.push_back(entry.Name);
  // The root also holds Windows, a folder this fake has without being told.
  EXPECT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"Tre", u"Tree", u"TreeTop", u"Windows"}));
}

TEST(FakePlatform, ACopyIsAMachineOfItsOwn) {
  FakePlatform original;
  original.AddFile(u"C:\\Setup\\package.xml", "<p/>");
  original.SetVersionStrings(u"C:\\Setup\\package.xml", {u"1.0", u"1.0"});
  original.SetEnvironment(u"Tools", u"C:\\Tools");
  original.MachineKeys.push_back(u"Software\\Korvel");

  // The copy must carry files, version strings and environment over, with lookups still ignoring
  // case.
  FakePlatform copy(original);
  EXPECT_EQ(copy.FileBytes(u"c:\\setup\\PACKAGE.xml"), std::optional<std::string>("<p/>"));
  EXPECT_EQ(copy.ReadVersionStrings(u"C:\\Setup\\package.xml").File, u"1.0");
  EXPECT_EQ(copy.ExpandVariables(u"%tools%"), u"C:\\Tools");

  // What happens to the copy stays there.
  copy.AddFile(u"C:\\Setup\\package.xml", "<changed/>");
  copy.AddFile(u"C:\\Setup\\more\\package.xml", "<q/>");
  copy.LockForWriting(u"C:\\Setup\\package.xml");
  copy.SetVersionStrings(u"C:\\Setup\\package.xml", {u"2.0", u"2.0"});
  copy.SetEnvironment(u"Tools", u"D:\\Elsewhere");
  copy.MakeDirectory(u"C:\\Setup\\made");
  copy.CreateForWriting(u"C:\\Setup\\log.txt")->Write("x", 1);
  EXPECT_TRUE(copy.WriteMachineInteger(u"Software\\Korvel", u"Reboot", 1));
  // Messages, existence queries, sleeps and the termination mark are recorded on the copy too, and
  // none of them may reach the original.
  copy.ShowMessage(0, u"text", u"caption", 0);
  copy.FileExists(u"C:\\Setup\\asked.txt");
  copy.Sleep(500);
  copy.MarkApplicationTerminating();

  EXPECT_EQ(original.FileBytes(u"C:\\Setup\\package.xml"), std::optional<std::string>("<p/>"));
  EXPECT_FALSE(original.FileInUse(u"C:\\Setup\\package.xml"));
  EXPECT_EQ(original.ReadVersionStrings(u"C:\\Setup\\package.xml").File, u"1.0");
  EXPECT_EQ(original.ExpandVariables(u"%tools%"), u"C:\\Tools");
  EXPECT_FALSE(original.FileBytes(u"C:\\Setup\\more\\package.xml"));
  EXPECT_FALSE(original.FileBytes(u"C:\\Setup\\log.txt"));
  EXPECT_FALSE(original.ListDirectory(u"C:\\Setup\\made\\"));
  EXPECT_FALSE(original.ReadMachineInteger(u"Software\\Korvel", u"Reboot"));
  EXPECT_TRUE(original.Messages.empty());
  EXPECT_TRUE(original.AskedToExist.empty());
  EXPECT_EQ(original.Tick, FakePlatform().Tick);
  EXPECT_FALSE(original.ApplicationTerminating());

  // And the other way round.
  original.Remove(u"C:\\Setup");
  EXPECT_FALSE(original.FileBytes(u"C:\\Setup\\package.xml"));
  EXPECT_EQ(copy.FileBytes(u"C:\\Setup\\package.xml"), std::optional<std::string>("<changed/>"));
  EXPECT_EQ(copy.FileBytes(u"C:\\Setup\\log.txt"), std::optional<std::string>("x"));
}

TEST(FakePlatform, TheRegistryHasOneViewOn32BitMachinesAndTwoOn64BitOnes) {
  // Architecture 9 is the 64-bit machine and 0 the 32-bit one, as the trace below names them.
  for (const std::uint8_t architecture : {std::uint8_t{0}, std::uint8_t{9}}) {
    FakePlatform machine;
    machine.Architecture = architecture;
    machine.SetRegistryValue(RegistryRoot::LocalMachine, RegistryView::Native, u"Software\\Vendor\\Tool", u"Version",
                             {1, u"2.0"});
    const bool wide = architecture == 9;
    SCOPED_TRACE(wide ? "64-bit" : "32-bit");
    EXPECT_EQ(machine.ReadRegistryValue(RegistryRoot::LocalMachine, u"SOFTWARE\\vendor\\TOOL", u"version",
                                        RegistryView::Bits64)->Text,
              u"2.0");
    // On the 64-bit machine the native view is the 64-bit one, so the 32-bit view misses the
    // value; the 32-bit machine has one view, and every read finds it.
    EXPECT_EQ(machine.ReadRegistryValue(RegistryRoot::LocalMachine, u"Software\\Vendor\\Tool", u"Version",
                                        RegistryView::Bits32).has_value(),
              !wide);
    EXPECT_TRUE(machine.RegistryKeyExists(RegistryRoot::LocalMachine, u"Software\\Vendor", RegistryView::Native))
        << "the parents of a key exist";
    EXPECT_FALSE(machine.RegistryKeyExists(RegistryRoot::CurrentUser, u"Software\\Vendor", RegistryView::Native));
    EXPECT_TRUE(machine.RegistryKeyExists(RegistryRoot::CurrentUser, u"", RegistryView::Native)) << "a root exists";
    EXPECT_FALSE(machine.ReadRegistryValue(RegistryRoot::LocalMachine, u"Software\\Vendor", u"Version",
                                           RegistryView::Native));
    machine.AddRegistryKey(RegistryRoot::LocalMachine, RegistryView::Bits32, u"Software\\Only32");
    // A key made in the 32-bit view shows in the native view only where the two are the same, on
    // the 32-bit machine.
    EXPECT_EQ(machine.RegistryKeyExists(RegistryRoot::LocalMachine, u"Software\\Only32", RegistryView::Native), !wide);
  }
}

TEST(FakePlatform, ReportsTheInstalledProductsItWasGiven) {
  FakePlatform machine;
  const std::u16string code = u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}";
  EXPECT_FALSE(machine.InstalledProductVersion(code));
  machine.SetInstalledProduct(code, u"1.2.3");
  // Product codes match without regard to letter case.
  EXPECT_EQ(machine.InstalledProductVersion(u"{6a1f0c2e-3b7d-4c55-9e21-1d4b8a7c9f10}").value_or(u"none"), u"1.2.3");
  machine.SetInstalledProduct(code, u"1.3");
  EXPECT_EQ(machine.InstalledProductVersion(code).value_or(u"none"), u"1.3");
  EXPECT_FALSE(machine.InstalledProductVersion(u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F11}"));
  machine.RemoveInstalledProduct(code);
  EXPECT_FALSE(machine.InstalledProductVersion(code));
}
