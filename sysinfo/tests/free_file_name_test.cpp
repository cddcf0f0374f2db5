/*
 * Tests the helpers that choose a file name to write. They cover the directory and drive root
 * taken from a name that may be relative to a current directory, which drive type codes count as
 * writable, and how an alternative name carries its number. A FakePlatform installed through
 * ScopedPlatform stands in for the machine in the one test that calls FreeFileName.
 */
#include <gtest/gtest.h>

#include "sysinfo/free_file_name.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

struct DirectoryRow {
  std::u16string fileName;
  std::u16string expectedDirectory;
  std::u16string expectedRoot;
};

TEST(FreeFileName, DirectoryAndCheckedDriveOfAName) {
  const std::u16string current = u"D:\\Work";
  // Relative names are joined onto the current directory with a backslash. UNC names and names
  // rooted without a drive give an empty root. "E:ZebLog.txt" gives the directory "E:" but the
  // root "E:\\".
  const DirectoryRow rows[] = {
      {u"C:\\ZebLog.txt", u"C:\\", u"C:\\"},
      {u"C:\\Logs\\Korvel\\ZebLog.txt", u"C:\\Logs\\Korvel\\", u"C:\\"},
      {u"ZebLog.txt", u"D:\\Work\\", u"D:\\"},
      {u"logs\\ZebLog.txt", u"D:\\Work\\logs\\", u"D:\\"},  // not the drive "l:"
      {u"\\\\server\\share\\ZebLog.txt", u"\\\\server\\share\\", u""},
      {u"\\Logs\\ZebLog.txt", u"\\Logs\\", u""},
      {u"E:ZebLog.txt", u"E:", u"E:\\"},
  };
  for (const DirectoryRow& row : rows) {
    const std::u16string directory = DirectoryOfFile(row.fileName, current);
    EXPECT_EQ(ToUtf8(directory), ToUtf8(row.expectedDirectory)) << ToUtf8(row.fileName);
    EXPECT_EQ(ToUtf8(DriveRootOf(directory)), ToUtf8(row.expectedRoot)) << ToUtf8(row.fileName);
  }
  // A current directory that already ends in a backslash gets no second one, so the result is
  // "C:\\", not "C:\\\\".
  EXPECT_EQ(ToUtf8(DirectoryOfFile(u"x.txt", u"C:\\")), "C:\\");
}

TEST(FreeFileName, OnlyRemovableFixedNetworkAndRamDrivesAreWrittenTo) {
  const struct {
    std::uint32_t type;
    bool writable;
  } rows[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {6, true}, {7, false}, {0xFFFFFFFF, false}};
  // Only the codes 2, 3, 4 and 6 are writable. Codes outside the listed range, such as 0xFFFFFFFF,
  // are refused like 0, 1, 5 and 7.
  for (const auto& row : rows) EXPECT_EQ(IsWritableDriveType(row.type), row.writable) << "drive type " << row.type;
}

struct CandidateRow {
  std::u16string fileName;
  int number;
  std::u16string expected;
};

TEST(FreeFileName, AlternativeNamesCarryTheirNumberBeforeTheExtension) {
  // Number -1 leaves the name unchanged. Otherwise "(n)" goes before the last dot of the file part
  // only, so the dot in "Logs.old" is skipped, and a name without an extension gets it at the end.
  // Numbers of several digits such as 12 are written whole.
  const CandidateRow rows[] = {
      {u"C:\\ZebLog.txt", -1, u"C:\\ZebLog.txt"},
      {u"C:\\ZebLog.txt", 0, u"C:\\ZebLog(0).txt"},
      {u"C:\\ZebLog.txt", 2, u"C:\\ZebLog(2).txt"},
      {u"C:\\Logs\\log", 0, u"C:\\Logs\\log(0)"},
      {u"C:\\Logs.old\\log", 1, u"C:\\Logs.old\\log(1)"},
      {u"C:\\a.b.txt", 0, u"C:\\a.b(0).txt"},
      {u"C:\\ZebLog.txt", 12, u"C:\\ZebLog(12).txt"},
  };
  for (const CandidateRow& row : rows) {
    EXPECT_EQ(ToUtf8(CandidateFileName(row.fileName, row.number)), ToUtf8(row.expected))
        << ToUtf8(row.fileName) << " number " << row.number;
  }
}

// A file allowed no alternatives may still take its own name; a negative count allows none.
TEST(FreeFileName, ANegativeCountOfAlternativesTriesNoNameAtAll) {
  FakePlatform machine;
  ScopedPlatform installed{machine};
  // With nothing on the fake machine, a count of 0 still returns the name itself.
  EXPECT_EQ(ToUtf8(FreeFileName(u"C:\\fresh.txt", 0)), "C:\\fresh.txt");
  for (const int count : {-1, -100}) EXPECT_EQ(ToUtf8(FreeFileName(u"C:\\fresh.txt", count)), "") << "count " << count;
}

}  // namespace
