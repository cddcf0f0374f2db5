// The log file on the fake machine: which drives it is written to, which names it takes, the
// bytes and times it leaves. The same on Windows is tested in log_file_win32_test.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/window/run/log_file.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

class LogWriter : public ::testing::Test {
protected:
  FakePlatform machine;
  ScopedPlatform installed{machine};
};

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
      machine.DriveTypes[static_cast<char16_t>(row.letter + 32)] = *row.type;
      machine.AddDirectory(root);
    }
    EXPECT_EQ(WriteLogFile(root + u"ZebLog.txt", u"text"), row.written) << ToUtf8(root);
    EXPECT_EQ(machine.FileBytes(root + u"ZebLog.txt").has_value(), row.written) << ToUtf8(root);
  }
}

TEST_F(LogWriter, ANameHeldOpenOrTakenByAFolderSendsTheTextToTheNextAlternative) {
  machine.AddFile(u"C:\\ZebLog.txt", "held");
  machine.LockForWriting(u"C:\\ZebLog.txt");
  machine.AddDirectory(u"C:\\ZebLog(0).txt");
  EXPECT_TRUE(WriteLogFile(u"C:\\ZebLog.txt", u"run"));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog(1).txt"), std::optional<std::string>("run"));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog.txt"), std::optional<std::string>("held"));

  machine.LockForWriting(u"C:\\ZebLog(1).txt");
  machine.AddDirectory(u"C:\\ZebLog(2).txt");
  EXPECT_FALSE(WriteLogFile(u"C:\\ZebLog.txt", u"again")) << "every name is taken";
  EXPECT_FALSE(machine.FileBytes(u"C:\\ZebLog(3).txt"));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog(1).txt"), std::optional<std::string>("run"));
}

TEST_F(LogWriter, EmptyTextOrNameOrANulTouchNothing) {
  machine.AddFile(u"C:\\ZebLog.txt", "earlier");
  EXPECT_FALSE(WriteLogFile(u"C:\\ZebLog.txt", u""));
  EXPECT_FALSE(WriteLogFile(u"", u"text"));
  EXPECT_FALSE(WriteLogFile(u"C:\\Zeb" + std::u16string(1, u'\0') + u"Log.txt", u"text"));
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog.txt"), std::optional<std::string>("earlier"));
}

// The text goes in the ANSI code page (here Windows-1252: the euro sign is 0x80).
TEST_F(LogWriter, WritesTheAnsiBytesAndStampsTheTimeOfTheCall) {
  for (int call = 0; call < 2; ++call) {
    machine.FileTime += 10000000;  // one second on
    EXPECT_TRUE(WriteLogFile(u"C:\\ZebLog.txt", u"a\u20AC"));
    EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog.txt"), std::optional<std::string>("a\x80"));
    EXPECT_EQ(machine.FileTimes(u"C:\\ZebLog.txt"), machine.FileTime) << "call " << call;
  }
}

TEST_F(LogWriter, MissingDirectoriesAreMadeOutermostFirst) {
  machine.FileTime = 5;
  EXPECT_TRUE(WriteLogFile(u"C:\\x\\y\\z\\ZebLog.txt", u"deep"));
  EXPECT_EQ(machine.FileBytes(u"C:\\x\\y\\z\\ZebLog.txt"), std::optional<std::string>("deep"));
  EXPECT_EQ(machine.FileTimes(u"C:\\x\\y\\z\\ZebLog.txt"), 5u);
}

TEST_F(LogWriter, AFileThatCannotBeCreatedRaisesTheCreationErrorNamingIt) {
  machine.AddFile(u"C:\\blocker", "a file, not a folder");
  const std::u16string target = u"C:\\blocker\\sub\\ZebLog.txt";
  try {
    WriteLogFile(target, u"text");
    FAIL() << "expected EFCreateError";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message().rfind(u"Datei " + target + u" kann nicht erstellt werden. ", 0), 0u) << ToUtf8(e.Message());
  }
}

// A path that starts with a backslash names no drive letter: no drive is asked about, and the
// writer goes on to create the file (here on a share the machine does not have).
TEST_F(LogWriter, AUncPathIsNotCheckedForItsDrive) {
  machine.DriveTypes.clear();
  EXPECT_THROW(WriteLogFile(u"\\\\server\\share\\ZebLog.txt", u"text"), EFCreateError);
  EXPECT_FALSE(WriteLogFile(u"C:\\ZebLog.txt", u"text")) << "a drive of no known type is refused";
}

}  // namespace
