// The log file on real files under Wine. Its rules are tested case by case on the fake machine
// (installer/window/run/tests/log_file_test.cpp, sysinfo/tests/free_file_name_test.cpp); these
// cases keep what only the real system shows: files held open without sharing, folders taking a
// name, the ANSI code page's default character, the file times, the system's own error texts,
// and drives of unknown and CD type.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "installer/window/run/log_file.h"
#include "installer/window/win32/tests/win32_test_support.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "sysinfo/win32/unique_handle.h"

namespace {

// Name builds each file's path inside the fixture's scratch directory.
class LogFileWriter : public ::testing::Test {
protected:
  ScratchDirectory scratch{L"log"};
  std::wstring Name(const std::wstring& file) { return scratch.Path() + file; }

  // Creates file with content and keeps it open, with all sharing, as a viewer would.
  UniqueHandle Hold(const std::wstring& file, const std::string& content) {
    // The holder shares read and write, yet the writer's own open asks for no sharing and still
    // fails. That failure is what makes the name count as in use.
    UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(handle.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    return handle;
  }
  static bool Exists(const std::wstring& file) { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

TEST_F(LogFileWriter, EachNameHeldOpenSendsTheTextToTheNextAlternative) {
  const std::wstring names[] = {Name(L"ZebLog.txt"), Name(L"ZebLog(0).txt"), Name(L"ZebLog(1).txt"),
                                Name(L"ZebLog(2).txt")};
  std::vector<UniqueHandle> held;
  // In round k, k names are already held, so the text lands on names[k], which is then held as
  // well. With all four held, the call fails.
  for (std::size_t k = 0; k <= 4; ++k) {
    const std::string text = "round " + std::to_string(k);
    const bool saved = WriteLogFile(U16(names[0]), FromUtf8(text));
    if (k < 4) {
      EXPECT_TRUE(saved) << k << " names held";
      EXPECT_EQ(ReadFileBytes(names[k]), text) << k << " names held";
      held.push_back(Hold(names[k], "held " + std::to_string(k)));
    } else {
      EXPECT_FALSE(saved) << "all four names held";
      // No fifth name is tried, and every held file keeps its own content.
      EXPECT_FALSE(Exists(Name(L"ZebLog(3).txt")));
      for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(ReadFileBytes(names[i]), "held " + std::to_string(i));
    }
  }
}

TEST_F(LogFileWriter, ANameTakenByAFolderSendsTheTextToTheNextAlternative) {
  const std::wstring names[] = {Name(L"ZebLog.txt"), Name(L"ZebLog(0).txt"), Name(L"ZebLog(1).txt")};
  // A folder bearing the log's own name makes that name taken.
  ASSERT_TRUE(CreateDirectoryW(names[0].c_str(), nullptr));
  EXPECT_TRUE(WriteLogFile(U16(names[0]), u"first"));
  EXPECT_EQ(ReadFileBytes(names[1]), "first");
  // A folder and a file held open, one after the other, count alike.
  UniqueHandle viewer = Hold(names[1], "held");
  EXPECT_TRUE(WriteLogFile(U16(names[0]), u"second"));
  EXPECT_EQ(ReadFileBytes(names[2]), "second");
  // Every name taken: nothing is written and nothing is raised.
  viewer.reset();
  DeleteFileW(names[1].c_str());
  DeleteFileW(names[2].c_str());
  // After the viewer is released and both files are deleted, folders on all three alternatives
  // leave every name taken.
  for (const std::wstring& name : {names[1], names[2], Name(L"ZebLog(2).txt")}) {
    ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
  }
  EXPECT_FALSE(WriteLogFile(U16(names[0]), u"third"));
  // FileInUse reports the name taken by a folder as in use and the unused (3) name as free.
  EXPECT_TRUE(Platform::Current().FileInUse(U16(names[0])));
  EXPECT_FALSE(Platform::Current().FileInUse(U16(Name(L"ZebLog(3).txt"))));
}

TEST_F(LogFileWriter, AFileNoOneHoldsIsOverwrittenAndANameWithoutExtensionIsNumberedAtItsEnd) {
  const std::wstring log = Name(L"log");
  // The file is created and closed at once, so no one holds it; "new" replacing a longer text
  // shows that it is truncated.
  Hold(log, "an older and longer log file").reset();
  EXPECT_TRUE(WriteLogFile(U16(log), u"new"));
  EXPECT_EQ(ReadFileBytes(log), "new");
  UniqueHandle viewer = Hold(log, "viewed");
  EXPECT_TRUE(WriteLogFile(U16(log), u"next"));
  // A name without an extension gets its number at the end: log(0).
  EXPECT_EQ(ReadFileBytes(Name(L"log(0)")), "next");
}

TEST_F(LogFileWriter, CharactersOutsideTheAnsiCodePageBecomeItsDefaultCharacter) {
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  // A single-byte code page is needed so that each unmappable character becomes exactly one
  // default byte.
  ASSERT_EQ(info.MaxCharSize, 1u) << "this test expects a single-byte ANSI code page";
  const char fallback = static_cast<char>(info.DefaultChar[0]);
  ASSERT_LT(static_cast<unsigned char>(fallback), 0x80);
  const std::wstring file = Name(L"cjk.txt");
  EXPECT_TRUE(WriteLogFile(U16(file), u"a\u4E2D\u6587b"));  // two Chinese letters
  // Each of the two Chinese characters becomes one default byte between a and b.
  EXPECT_EQ(ReadFileBytes(file), std::string("a") + fallback + fallback + "b");
}

// Joins the two halves the same way GetUTCFileTime does.
std::uint64_t Value(const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

struct Times {
  std::uint64_t created = 0, accessed = 0, written = 0;
};
Times TimesOf(const std::wstring& file) {
  Times times;
  UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FILETIME c{}, a{}, w{};
  // A file that cannot be opened or read leaves all three times at 0.
  if (GetFileTime(handle.get(), &c, &a, &w)) times = {Value(c), Value(a), Value(w)};
  return times;
}

TEST_F(LogFileWriter, TheFileTimesAreTheTimeOfTheCall) {
  const std::uint64_t before = Platform::Current().UtcFileTime();
  ASSERT_TRUE(WriteLogFile(U16(Name(L"now.txt")), u"abc"));
  const std::uint64_t after = Platform::Current().UtcFileTime();
  const Times times = TimesOf(Name(L"now.txt"));
  // The write time must lie between two clock readings taken around the call. Access and creation
  // must equal it, because one stamp is set for all three.
  EXPECT_GE(times.written, before);
  EXPECT_LE(times.written, after);
  EXPECT_EQ(times.accessed, times.written);
  EXPECT_EQ(times.created, times.written);
}

TEST_F(LogFileWriter, AnEmptyTextOrNameTouchesNothing) {
  const std::wstring log = Name(L"ZebLog.txt");
  Hold(log, "log of an earlier run").reset();
  // An empty text gives false and leaves the earlier log's bytes unchanged.
  EXPECT_FALSE(WriteLogFile(U16(log), u""));
  EXPECT_EQ(ReadFileBytes(log), "log of an earlier run");
  EXPECT_FALSE(WriteLogFile(u"", u"text"));
  // An empty name creates no file, not even an alternative.
  EXPECT_FALSE(Exists(Name(L"ZebLog(0).txt")));
}

TEST_F(LogFileWriter, MissingDirectoriesAreCreated) {
  // The three missing levels a, b and c are created before the file.
  const std::wstring nested = Name(L"a\\b\\c\\ZebLog.txt");
  EXPECT_TRUE(WriteLogFile(U16(nested), u"deep"));
  EXPECT_EQ(ReadFileBytes(nested), "deep");
}

TEST_F(LogFileWriter, AFileThatCannotBeCreatedRaisesTheCreationErrorNamingIt) {
  // A file named blocker stands where a directory is needed. Creating the directories fails
  // without an error, and creating the file then raises.
  Hold(Name(L"blocker"), "a file, not a folder").reset();
  const std::u16string target = U16(Name(L"blocker\\sub\\ZebLog.txt"));
  try {
    WriteLogFile(target, u"text");
    FAIL() << "expected EFCreateError";
  } catch (const EFCreateError& e) {
    // The message must contain the full target name.
    EXPECT_NE(e.Message().find(target), std::u16string::npos) << ToUtf8(e.Message());
  }
}

TEST(LogFileDrives, AnUnknownDriveLetterIsRefusedWithoutAnError) {
  const DWORD drives = GetLogicalDrives();
  wchar_t letter = 0;
  // Searches from Y down to D for a letter with no drive; bit c - 'A' of GetLogicalDrives is set
  // for each drive that is present.
  for (wchar_t c = L'Y'; c >= L'D'; --c) {
    if (!(drives & (1u << (c - L'A')))) {
      letter = c;
      break;
    }
  }
  ASSERT_NE(letter, 0) << "every drive letter is in use";
  const std::u16string name = std::u16string(1, static_cast<char16_t>(letter)) + u":\\ZebLog.txt";
  // The drive-type check refuses the name: the result is false and nothing is raised.
  EXPECT_FALSE(WriteLogFile(name, u"text"));
}

TEST(LogFileDrives, ACdDriveIsRefusedWithoutAnError) {
  wchar_t letter[4] = {};
  // The test is skipped unless KORVEL_CDROM_DRIVE is set; only its first character is used as the
  // drive letter.
  if (!GetEnvironmentVariableW(L"KORVEL_CDROM_DRIVE", letter, 4)) GTEST_SKIP() << "no CD drive is mapped";
  const std::wstring root = std::wstring(1, letter[0]) + L":\\";
  ASSERT_EQ(GetDriveTypeW(root.c_str()), static_cast<UINT>(DRIVE_CDROM)) << "the prefix maps no CD drive";
  // The file must be absent beforehand, so that its absence afterwards shows nothing was written.
  ASSERT_EQ(GetFileAttributesW((root + L"ZebLog.txt").c_str()), INVALID_FILE_ATTRIBUTES) << "left from an earlier run";
  EXPECT_FALSE(WriteLogFile(U16(root + L"ZebLog.txt"), u"text"));
  EXPECT_EQ(GetFileAttributesW((root + L"ZebLog.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
