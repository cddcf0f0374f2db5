/*
 * Tests the start-up helpers: ExpandEnvironment, the program directory kept by InitAppStartPath,
 * and the order of InitSystemModules and FinishSystemModules. CurrentOS and UserLanguage answer
 * only between the Init and Finish calls. StartUpMachine records what the platform held at the
 * moment the system version was asked for.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "sysinfo/startup_steps.h"

namespace {

TEST(Environment, ExpandsAndTrims) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.SetEnvironment(u"PADDED", u"  C:\\Padded\t");
  // Variable names match in any case. Unknown variables stay as written. Blanks, tabs, CR, LF and
  // NULs at both ends are trimmed, after expansion as well, so PADDED's value loses its padding,
  // while inner blanks stay.
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"", u""},
      {u"%systemdrive%\\ZebLog.txt", u"C:\\ZebLog.txt"},
      {u"  %windir%  ", u"C:\\Windows"},
      {u"\t%WINDIR%\\system32\\Korvel.XML\r\n", u"C:\\Windows\\system32\\Korvel.XML"},
      {u"%nosuchvariable%\\setup.exe", u"%nosuchvariable%\\setup.exe"},
      {u"%PADDED%", u"C:\\Padded"},
      {std::u16string(u"\0x\0", 3), u"x"},
      {u"   ", u""},
      {u"a b", u"a b"},
  };
  for (const auto& [source, expected] : rows) {
    EXPECT_EQ(ToUtf8(ExpandEnvironment(source)), ToUtf8(expected)) << "source \"" << ToUtf8(source) << "\"";
  }
}

TEST(Environment, ResultTooLongForTheSystemIsEmpty) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  machine.SetEnvironment(u"BIG", std::u16string(32000, u'x'));
  // 32000 expanded characters plus 766 gives 32766 and is kept. One more character makes the whole
  // result empty.
  const std::pair<std::size_t, std::size_t> rows[] = {{766, 32766}, {767, 0}, {10000, 0}};
  for (const auto& [tail, length] : rows) {
    EXPECT_EQ(ExpandEnvironment(u"%BIG%" + std::u16string(tail, u'y')).size(), length) << "32000 + " << tail;
  }
}

TEST(ProgramDirectory, EndsWithABackslash) {
  // The directory keeps its trailing backslash. A drive-relative name gives "D:\\", and a name
  // without a directory gives an empty text.
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"D:\\Setup\\Korvel.exe", u"D:\\Setup\\"},
      {u"D:\\Korvel.exe", u"D:\\"},
      {u"\\\\server\\share\\Setup\\Korvel.exe", u"\\\\server\\share\\Setup\\"},
      {u"D:Korvel.exe", u"D:\\"},
      {u"Korvel.exe", u""},
      {u"", u""},
  };
  for (const auto& [program, expected] : rows) {
    FakePlatform machine;
    ScopedPlatform use(machine);
    machine.SetModuleFileName(program);
    InitAppStartPath();
    EXPECT_EQ(ToUtf8(AppStartPath()), ToUtf8(expected)) << "program " << ToUtf8(program);
  }
}

// Remembers, when the system version is asked for, whether redirection was already off: the
// identification must see the system before file access is redirected.
class StartUpMachine : public FakePlatform {
public:
  SystemVersion QuerySystemVersion() override {
    kernelHeldWhenIdentified = KernelLibraryHeld;
    redirectionOffWhenIdentified = RedirectionOff;
    return FakePlatform::QuerySystemVersion();
  }
  // The defaults are the opposite of what the test expects, so the test fails if
  // QuerySystemVersion is never called.
  bool kernelHeldWhenIdentified = false;
  bool redirectionOffWhenIdentified = true;
};

TEST(StartUpSteps, RunInTheirOrderAndFinishInReverse) {
  StartUpMachine machine;
  ScopedPlatform use(machine);
  machine.SetModuleFileName(u"E:\\Pakete\\Korvel.exe");
  machine.Version = {6, 1, 7601, 1, 1};
  machine.Architecture = 0;
  machine.DefaultLanguage = u"0409";

  // Before InitSystemModules, no system has been identified and the call throws.
  EXPECT_THROW(CurrentOS(), std::logic_error);
  InitSystemModules();
  EXPECT_TRUE(machine.kernelHeldWhenIdentified);
  // The kernel library was already held but redirection was not yet off when the version was read,
  // so identification saw the unredirected system.
  EXPECT_FALSE(machine.redirectionOffWhenIdentified);
  EXPECT_TRUE(machine.RedirectionOff);
  EXPECT_EQ(ToUtf8(AppStartPath()), "E:\\Pakete\\");
  EXPECT_EQ(ToUtf8(CurrentOS().Version.ToString()), "6.1.7601.17514");
  EXPECT_EQ(ToUtf8(CurrentOS().ArchName()), "x86");
  EXPECT_EQ(UserLanguage().LanguageID, 1033);

  // Finishing releases the kernel library and drops the identification, so both accessors throw
  // again.
  FinishSystemModules();
  EXPECT_FALSE(machine.KernelLibraryHeld);
  EXPECT_THROW(CurrentOS(), std::logic_error);
  EXPECT_THROW(UserLanguage(), std::logic_error);
}

TEST(StartUpSteps, GoOnWithoutRedirectionSwitch) {
  FakePlatform machine;
  ScopedPlatform use(machine);
  // Without the redirection switch, start-up still identifies the system and leaves redirection
  // on.
  machine.RedirectionAvailable = false;
  InitSystemModules();
  EXPECT_FALSE(machine.RedirectionOff);
  EXPECT_NO_THROW(CurrentOS());
  FinishSystemModules();
}

}  // namespace
