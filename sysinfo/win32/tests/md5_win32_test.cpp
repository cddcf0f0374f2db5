// The digest of real files under Wine: sharing with readers, refusing a file open for writing.
// The digest itself is tested on the fake machine against known vectors (sysinfo/tests/md5_test.cpp).
#include <gtest/gtest.h>

#include "sysinfo/errors.h"
#include "sysinfo/md5.h"
#include "sysinfo/win32/tests/win32_test_files.h"

namespace {

// Filler bytes (i * 7 + 3) & 0xFF: position 0 holds 3 and position 1 holds 10, while position 37
// wraps from 262 to 6.
std::string Pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return bytes;
}

// True when the file can be opened for writing with no sharing at all: no other handle to it
// is open anywhere.
bool NobodyHasItOpen(const std::wstring& path) {
  // With share mode 0 the open fails while any other handle to the file is open. A missing file
  // also gives false.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

TEST(DigestOnWindows, DigestsRealFiles) {
  const std::wstring dir = FreshFolder(L"md5");
  struct Row {
    std::string bytes;
    std::u16string digest;
  };
  // The empty and "abc" rows carry the well-known MD5 values. The pattern rows are one byte below,
  // at and one byte above 4096.
  const Row rows[] = {
      {"", u"D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", u"900150983CD24FB0D6963F7D28E17F72"},
      {Pattern(4095), u"53DE317667CA40D9642E2D859BFBFD16"},
      {Pattern(4096), u"D105289F5617C241F52A191C6B2FC809"},
      {Pattern(4097), u"C7CFB8A6D3D4929F9035E0918250B62D"},
  };
  for (const Row& row : rows) {
    const std::wstring path = dir + L"file.bin";
    ASSERT_TRUE(WriteBytes(path, row.bytes));
    EXPECT_EQ(ToUtf8(DigestHex(FileMD5(U16(path)))), ToUtf8(row.digest)) << row.bytes.size() << " bytes";
    // This is checked after every size, so a handle that FileMD5 left open shows up on the row
    // that leaked it.
    EXPECT_TRUE(NobodyHasItOpen(path)) << "a handle stayed open after " << row.bytes.size() << " bytes";
  }
}

TEST(DigestOnWindows, SharesTheFileWithReaders) {
  const std::wstring path = FreshFolder(L"md5-reader") + L"read.bin";
  ASSERT_TRUE(WriteBytes(path, "abc"));
  // The reader shares reading only, so FileMD5 succeeds only if it asks for read access alone and
  // shares reading.
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ToUtf8(DigestHex(FileMD5(U16(path)))), "900150983CD24FB0D6963F7D28E17F72");
  CloseHandle(reader);
}

TEST(DigestOnWindows, RefusesAFileThatIsOpenForWriting) {
  const std::wstring path = FreshFolder(L"md5-writer") + L"Locked File.bin";
  ASSERT_TRUE(WriteBytes(path, "abc"));
  // The writer shares both read and write, so FileMD5's open is refused only because FileMD5
  // itself does not share writing.
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // Only the fixed start of the message is compared. The system's text after it varies, so the
  // test only requires that some text follows.
  const std::u16string prefix = u"Datei " + U16(path) + u" kann nicht geöffnet werden. ";
  try {
    FileMD5(U16(path));
    ADD_FAILURE() << "no error while another handle writes the file";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(ToUtf8(error.Message().substr(0, prefix.size())), ToUtf8(prefix));
    EXPECT_GT(error.Message().size(), prefix.size()) << "the system's text is missing";
  }
  CloseHandle(writer);
  // Once the writer is closed, no handle is left from the refused attempt, and the same path
  // digests normally.
  EXPECT_TRUE(NobodyHasItOpen(path)) << "the refused open left a handle";
  EXPECT_EQ(ToUtf8(DigestHex(FileMD5(U16(path)))), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(DigestOnWindows, RefusesMissingFilesAndDirectories) {
  const std::wstring dir = FreshFolder(L"md5-missing");
  // A missing file and the folder itself must both raise EFOpenError with the same message prefix.
  for (const std::wstring& path : {dir + L"missing.bin", dir}) {
    const std::u16string prefix = u"Datei " + U16(path) + u" kann nicht geöffnet werden. ";
    try {
      FileMD5(U16(path));
      ADD_FAILURE() << "no error for " << ToUtf8(U16(path));
    } catch (const EFOpenError& error) {
      EXPECT_EQ(ToUtf8(error.Message().substr(0, prefix.size())), ToUtf8(prefix));
    }
  }
}

}  // namespace
