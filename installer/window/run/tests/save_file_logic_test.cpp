// The log file writer on the fake machine: which drives it writes to, which names it takes,
// the bytes and times it leaves. The same writer on Windows is tested in save_file_test.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/window/run/save_file.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

// Each test gets a fresh fake machine; installed is declared after machine, so it is built from it
// and torn down before it.
class LogWriter : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform installed{machine};
};

// Drive types 2, 3, 4 and 6 take the file; 0, 5, 7 and a missing drive return false and get no
// file.
TEST_F(LogWriter, WritesOnlyToRemovableFixedNetworkAndRamDrives) {
  const struct {
    char16_t letter;
    std::optional<std::uint32_t> type;  // none: the drive does not exist
    bool written;
  } rows[] = {{u'D', 0, false}, {u'E', std::nullopt, false}, {u'F', 2, true}, {u'G', 3, true}, {u'H', 4, true},
              {u'R', 5, false}, {u'I', 6, true}, {u'J', 7, false}};
  for (const auto& row : rows) {
    const std::u16string root = std::u16string(1, row.letter) + u":\\";
    if (row.type) {
      // The table is keyed by lower-case letter: 'F' (70) plus 32 is 'f' (102).
      machine.DriveTypes[static_cast<char16_t>(row.letter + 32)] = *row.type;
      machine.AddDirectory(root);
    }
    EXPECT_EQ(SaveTextFile(root + u"ZebLog.txt", u"text", 3, 0), row.written) << ToUtf8(root);
    EXPECT_EQ(machine.FileBytes(root + u"ZebLog.txt").has_value(), row.written) << ToUtf8(root);
  }
}

// The third argument bounds the alternatives: with 3, ZebLog.txt is tried, then ZebLog(0).txt to
// ZebLog(2).txt.
TEST_F(LogWriter, ANameHeldOpenOrTakenByAFolderSendsTheTextToTheNextAlternative) {
  machine.AddFile(u"C:\\ZebLog.txt", "held");
  machine.LockForWriting(u"C:\\ZebLog.txt");
  machine.AddDirectory(u"C:\\ZebLog(0).txt");
  EXPECT_TRUE(SaveTextFile(u"C:\\ZebLog.txt", u"run", 3, 0));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog(1).txt"), std::optional<std::string>("run"));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog.txt"), std::optional<std::string>("held"));

  // Now every name up to (2) is locked or a folder, so (3) is never tried and (1) keeps its text.
  machine.LockForWriting(u"C:\\ZebLog(1).txt");
  machine.AddDirectory(u"C:\\ZebLog(2).txt");
  EXPECT_FALSE(SaveTextFile(u"C:\\ZebLog.txt", u"again", 3, 0)) << "every name is taken";
  EXPECT_FALSE(machine.FileBytes(u"C:\\ZebLog(3).txt"));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog(1).txt"), std::optional<std::string>("run"));
}

TEST_F(LogWriter, EmptyTextOrNameANulAndNegativeCountsTouchNothing) {
  machine.AddFile(u"C:\\ZebLog.txt", "earlier");
  EXPECT_FALSE(SaveTextFile(u"C:\\ZebLog.txt", u"", 3, 0));
  EXPECT_FALSE(SaveTextFile(u"", u"text", 3, 0));
  EXPECT_FALSE(SaveTextFile(u"C:\\Zeb" + std::u16string(1, u'\0') + u"Log.txt", u"text", 3, 0));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog.txt"), std::optional<std::string>("earlier"));
  for (const int count : {-1, -100}) {
    EXPECT_FALSE(SaveTextFile(u"C:\\fresh.txt", u"text", count, 0)) << "count " << count;
    EXPECT_FALSE(machine.FileBytes(u"C:\\fresh.txt")) << "count " << count;
  }
}

// The fourth argument picks the encoding: 0 writes ANSI, 1 UTF-8 with a byte order mark, 2
// UTF-16LE with one; 7 writes nothing.
TEST_F(LogWriter, EncodesInEachEncodingAndStampsTheTimeOfTheCall) {
  const struct {
    std::uint8_t encoding;
    std::string bytes;
    bool written;
  } rows[] = {{0, "a\x80", true},
              {1, "\xEF\xBB\xBF" "a\xE2\x82\xAC", true},
              {2, std::string("\xFF\xFE" "a\0\xAC\x20", 6), true},
              {7, "", false}};
  for (const auto& row : rows) {
    const std::u16string name = u"C:\\enc" + FromUtf8(std::to_string(row.encoding)) + u".txt";
    machine.FileTime += 10000000;  // one second on
    EXPECT_EQ(SaveTextFile(name, u"a\u20AC", 3, row.encoding), row.written) << "encoding " << int(row.encoding);
    EXPECT_EQ(machine.FileBytes(name), std::optional<std::string>(row.bytes)) << "encoding " << int(row.encoding);
    EXPECT_EQ(machine.FileTimes(name), machine.FileTime) << "encoding " << int(row.encoding);
  }
}

TEST_F(LogWriter, MissingDirectoriesAreMadeOutermostFirst) {
  EXPECT_TRUE(WriteTextFile(u"C:\\x\\y\\z\\ZebLog.txt", "deep", 5, 3, 0));
  EXPECT_EQ(machine.FileBytes(u"C:\\x\\y\\z\\ZebLog.txt"), std::optional<std::string>("deep"));
  EXPECT_EQ(machine.FileTimes(u"C:\\x\\y\\z\\ZebLog.txt"), 5u);
}

// C:\blocker is a file, so C:\blocker\sub cannot be made and the writer throws instead of
// returning false.
TEST_F(LogWriter, AFileThatCannotBeCreatedRaisesTheCreationErrorNamingIt) {
  machine.AddFile(u"C:\\blocker", "a file, not a folder");
  const std::u16string target = u"C:\\blocker\\sub\\ZebLog.txt";
  try {
    SaveTextFile(target, u"text", 3, 0);
    FAIL() << "expected EFCreateError";
  } catch (const EFCreateError& e) {
    // rfind at position 0 matches only at the start, so this checks the message's beginning and
    // leaves the rest free.
    EXPECT_EQ(e.Message().rfind(u"Datei " + target + u" kann nicht erstellt werden. ", 0), 0u) << ToUtf8(e.Message());
  }
}

// A path that starts with a backslash names no drive letter: no drive is asked about, and the
// writer goes on to create the file (here on a share the machine does not have).
TEST_F(LogWriter, AUncPathIsNotCheckedForItsDrive) {
  // With no drive types, C: has no known type either, so a drive path returns false while the
  // share throws.
  machine.DriveTypes.clear();
  EXPECT_THROW(SaveTextFile(u"\\\\server\\share\\ZebLog.txt", u"text", 3, 0), EFCreateError);
  EXPECT_FALSE(SaveTextFile(u"C:\\ZebLog.txt", u"text", 3, 0)) << "a drive of no known type is refused";
}

}  // namespace
