/*
 * Runs WriteResultFile against a FakePlatform installed for each test, checking the bytes written,
 * that no .tmp file is left, the move to numbered names when earlier names are held open, and the
 * messages for places that cannot be written.
 */
#include <gtest/gtest.h>

#include "installer/result/result_file.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"

namespace {

struct ResultFileTest : ::testing::Test {
  FakePlatform machine;
  // Makes machine the current platform, so WriteResultFile's Platform::Current() reaches it.
  ScopedPlatform installed{machine};
};

TEST_F(ResultFileTest, WritesTheBytesAsTheyAreAndLeavesNoTemporaryFile) {
  // The old file must be replaced, which runs the rename over an existing file.
  machine.AddFile(u"C:\\ZebLog.json", "old");
  EXPECT_EQ(ToUtf8(WriteResultFile(u"C:\\ZebLog.json", "{\"new\": 1}\n")), "");
  EXPECT_EQ(machine.FileBytes(u"C:\\ZebLog.json"), "{\"new\": 1}\n");
  // A missing .tmp file shows it was renamed away rather than left beside the result.
  EXPECT_FALSE(machine.FileBytes(u"C:\\ZebLog.json.tmp"));
}

TEST_F(ResultFileTest, MissingFoldersAreCreated) {
  EXPECT_EQ(ToUtf8(WriteResultFile(u"C:\\Results\\Korvel\\PC-042.json", "{}")), "");
  EXPECT_EQ(machine.FileBytes(u"C:\\Results\\Korvel\\PC-042.json"), "{}");
}

TEST_F(ResultFileTest, ANameHeldOpenGoesToTheNextAlternativeAndIsLeftAlone) {
  const struct {
    int heldOpen;  // how many of the names, from the first on, another program holds open
    const char16_t* written;
  } rows[] = {{1, u"C:\\ZebLog(0).json"}, {2, u"C:\\ZebLog(1).json"}, {4, nullptr}};
  const char16_t* names[] = {u"C:\\ZebLog.json", u"C:\\ZebLog(0).json", u"C:\\ZebLog(1).json", u"C:\\ZebLog(2).json"};
  for (const auto& row : rows) {
    // A fresh platform per row keeps files held open by an earlier row from carrying over.
    FakePlatform fresh;
    ScopedPlatform on(fresh);
    for (int i = 0; i < row.heldOpen; ++i) {
      fresh.AddFile(names[i], "held");
      fresh.LockForWriting(names[i]);
    }
    const std::u16string failure = WriteResultFile(u"C:\\ZebLog.json", "{}");
    if (row.written) {
      EXPECT_EQ(ToUtf8(failure), "") << row.heldOpen;
      EXPECT_EQ(fresh.FileBytes(row.written), "{}") << row.heldOpen;
    } else {
      EXPECT_NE(failure.find(u"C:\\ZebLog.json"), std::u16string::npos) << ToUtf8(failure);
    }
    // Held files keep their content, so a name held open is never written over.
    for (int i = 0; i < row.heldOpen; ++i) EXPECT_EQ(fresh.FileBytes(names[i]), "held") << row.heldOpen;
  }
}

TEST_F(ResultFileTest, AnUnwritablePlaceIsReportedAndNothingIsWritten) {
  machine.DriveTypes[u'e'] = 5;  // a CD drive
  // A file where a folder must go makes creating the .tmp fail, which is why that row's message
  // names the .tmp file, not the chosen one.
  machine.AddFile(u"C:\\Blocked", "a file where a folder should be");
  const struct {
    const char16_t* name;
    const char* says;
  } rows[] = {
      {u"E:\\ZebLog.json", "E:\\ZebLog.json kann nicht geschrieben werden"},
      {u"Q:\\ZebLog.json", "Q:\\ZebLog.json kann nicht geschrieben werden"},  // no such drive
      {u"C:\\Blocked\\ZebLog.json", "C:\\Blocked\\ZebLog.json.tmp kann nicht erstellt werden"},
  };
  for (const auto& row : rows) {
    const std::string failure = ToUtf8(WriteResultFile(row.name, "{}"));
    EXPECT_NE(failure.find(row.says), std::string::npos) << failure;
    // No row leaves a file under the requested name.
    EXPECT_FALSE(machine.FileBytes(row.name));
  }
  EXPECT_EQ(machine.FileBytes(u"C:\\Blocked"), "a file where a folder should be");
}

TEST_F(ResultFileTest, AUncNameSkipsTheDriveCheck) {
  // The share exists as a folder, so the name needs no drive letter to be written.
  machine.AddDirectory(u"\\\\server\\share");
  EXPECT_EQ(ToUtf8(WriteResultFile(u"\\\\server\\share\\PC-042.json", "{}")), "");
  EXPECT_EQ(machine.FileBytes(u"\\\\server\\share\\PC-042.json"), "{}");
}

}  // namespace
