/*
 * Checks, table by table, how a package path becomes the command line the run starts, and which
 * command lines start a system program by its bare name. Each row pairs an input with its expected
 * output, and both sides are compared as UTF-8 so that a failing row prints readable text.
 */
#include <gtest/gtest.h>

#include "installer/window/run/command_line.h"
#include "sysinfo/errors.h"

namespace {

struct CommandRow {
  std::u16string path;
  std::u16string expected;
};

TEST(CommandFromPath, QuotesBlanksAndRoutesInstallerPackagesThroughMsiexec) {
  // A path with a blank gains quotes. Only a last component ending in .msi, in any letter case,
  // goes through "msiexec.exe /i". So .msix, .msi.exe and a directory named Setup.msi stay
  // unchanged, and an empty path gives an empty command.
  const CommandRow rows[] = {
      {u"C:\\Setup\\Tools\\setup.exe", u"C:\\Setup\\Tools\\setup.exe"},
      {u"C:\\Setup\\My Tools\\setup.exe", u"\"C:\\Setup\\My Tools\\setup.exe\""},
      {u"C:\\Setup\\vc.msi", u"msiexec.exe /i C:\\Setup\\vc.msi"},
      {u"C:\\Setup\\VC.MSI", u"msiexec.exe /i C:\\Setup\\VC.MSI"},
      {u"C:\\Setup\\vc.Msi", u"msiexec.exe /i C:\\Setup\\vc.Msi"},
      {u"C:\\My Setup\\vc.msi", u"msiexec.exe /i \"C:\\My Setup\\vc.msi\""},
      {u"C:\\Setup\\vc.msix", u"C:\\Setup\\vc.msix"},
      {u"C:\\Setup\\vc.msi.exe", u"C:\\Setup\\vc.msi.exe"},
      {u"C:\\Setup.msi\\setup", u"C:\\Setup.msi\\setup"},  // the extension is the last component's
      {u"C:\\Setup\\.msi", u"msiexec.exe /i C:\\Setup\\.msi"},
      {u"", u""},
  };
  for (const CommandRow& row : rows) {
    EXPECT_EQ(ToUtf8(BuildCommand(row.path)), ToUtf8(row.expected)) << "path " << ToUtf8(row.path);
  }
}

TEST(SystemProgramOf, NamesOnlyTheSystemProgramsTheRunStartsByBareName) {
  // A name counts only at the very start and only when a blank or the end follows it. A leading
  // path, a longer name such as msiexec.exe.cmd, or a tab after the name all give an empty result.
  const CommandRow rows[] = {
      {u"msiexec.exe /i C:\\Setup\\vc.msi", u"msiexec.exe"},
      {u"msiexec.exe /i \"C:\\My Setup\\vc.msi\" /qn", u"msiexec.exe"},
      {u"shutdown.exe -r -f -t 0", u"shutdown.exe"},
      {u"shutdown.exe", u"shutdown.exe"},
      // A package's own command keeps its own path, even one that ends in a system program's name.
      {u"C:\\Setup\\msiexec.exe /i x.msi", u""},
      {u"\"C:\\My Setup\\shutdown.exe\" -r", u""},
      {u"msiexec.exe.cmd /i x.msi", u""},
      {u"msiexec.exe\t/i x.msi", u""},
      {u"C:\\Setup\\setup.exe /q", u""},
      {u"", u""},
  };
  for (const CommandRow& row : rows) {
    EXPECT_EQ(ToUtf8(SystemProgramOf(row.path)), ToUtf8(row.expected)) << "command line " << ToUtf8(row.path);
  }
  // What the run builds for an installer package goes to the system's Windows Installer.
  EXPECT_EQ(SystemProgramOf(BuildCommand(u"C:\\My Setup\\vc.msi")), u"msiexec.exe");
}

}  // namespace
