// ReadTextFile and TXMLFile on real files, through the Win32 platform.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"
#include "xml/tests/utf16_bytes.h"

namespace {

using xmltest::Utf16Bytes;

// wchar_t is 16 bits on Windows, so U copies UTF-16 units unchanged, and W lets Win32 calls read a
// u16string's buffer; W's pointer is valid only while its string lives, which a temporary does
// until the end of the full expression.
std::u16string U(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

class XmlTextFileWin32 : public ::testing::Test {
protected:
  // The directory is named after the process id, so concurrent test processes use separate
  // directories; if it already exists, it is reused.
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    directory_ = U(temp) + u"korvel-xml-" + U(std::to_wstring(GetCurrentProcessId())) + u"\\";
    CreateDirectoryW(W(directory_), nullptr);
  }
  // Deletes only the files recorded by Write, then the directory; RemoveDirectoryW succeeds only
  // if nothing else is left in it.
  void TearDown() override {
    for (const auto& file : written_) DeleteFileW(W(file));
    RemoveDirectoryW(W(directory_));
  }

  // CREATE_ALWAYS replaces a file of the same name. EXPECT is used instead of ASSERT because
  // gtest's ASSERT macros work only in functions returning void. The handle is closed before the
  // path is returned, so later opens find no writer.
  std::u16string Write(const std::u16string& name, const std::string& bytes) {
    const std::u16string path = directory_ + name;
    HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot create the test file";
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    CloseHandle(file);
    written_.push_back(path);
    return path;
  }

  std::u16string directory_;
  std::vector<std::u16string> written_;
};

const std::u16string kDocument = u"<package id=\"p\" name=\"Größe für Ärger\"/>";

TEST_F(XmlTextFileWin32, ReadsEachByteOrderMark) {
  struct Row {
    const char* Label;
    std::u16string Name;
    std::string Bytes;
  };
  const Row rows[] = {
      {"UTF-16 little-endian", u"le.xml", "\xFF\xFE" + Utf16Bytes(kDocument, false)},
      {"UTF-16 big-endian", u"be.xml", "\xFE\xFF" + Utf16Bytes(kDocument, true)},
      {"UTF-8", u"utf8.xml", "\xEF\xBB\xBF" + ToUtf8(kDocument)},
  };
  for (const Row& row : rows) {
    const std::u16string path = Write(row.Name, row.Bytes);
    EXPECT_EQ(ReadTextFile(path), kDocument) << "row: " << row.Label;
    TXMLFile file(path);
    ASSERT_EQ(file.Document.ChildCount(), 1) << "row: " << row.Label;
    EXPECT_EQ(file.Document.Children.Get(0)->Attributes.ValueOf(u"NAME"), u"Größe für Ärger") << "row: " << row.Label;
  }
}

TEST_F(XmlTextFileWin32, ReadsTextWithoutAMarkInTheAnsiCodePage) {
  // Latin-1 bytes for the umlauts: in a Western code page they are the umlauts themselves.
  const std::u16string path = Write(u"ansi.xml", "<a n=\"\xC4\xD6\xDC\xE4\xF6\xFC\xDF\"/>");
  const std::u16string text = ReadTextFile(path);
  // The expected text depends on the machine's ANSI code page; only under code page 1252 are the
  // exact characters known.
  if (GetACP() == 1252) {
    EXPECT_EQ(text, u"<a n=\"ÄÖÜäöüß\"/>");
  } else {
    EXPECT_EQ(text.size(), 18u) << "one character per byte in a single-byte code page";
  }
  // The UTF-8 bytes of the same document, without the mark, are not taken as UTF-8.
  const std::u16string utf8 = Write(u"utf8-nomark.xml", ToUtf8(kDocument));
  EXPECT_NE(ReadTextFile(utf8), kDocument);
  if (GetACP() == 1252) {
    // In kDocument, 22 units precede the name value, so the substring begins at G; each of the two
    // UTF-8 bytes of ö becomes a character of its own.
    EXPECT_EQ(ReadTextFile(utf8).substr(22, 4), u"GrÃ¶");
  }
}

// A failed load of a missing file returns false and leaves the document read before untouched.
TEST_F(XmlTextFileWin32, MissingAndLockedFiles) {
  EXPECT_EQ(ReadTextFile(directory_ + u"missing.xml"), u"");
  TXMLFile file;
  file.LoadFromText(u"<kept/>");
  EXPECT_FALSE(file.LoadFromFile(directory_ + u"missing.xml"));
  EXPECT_EQ(file.Document.Children.Get(0)->Name, u"kept");

  const std::u16string path = Write(u"locked.xml", "<a/>");
  // A second handle opened for writing, while still allowing reads, makes both ReadTextFile and
  // LoadFromFile raise EFOpenError; after it is closed the same file loads.
  HANDLE writer = CreateFileW(W(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_THROW(ReadTextFile(path), EFOpenError);
  EXPECT_THROW(file.LoadFromFile(path), EFOpenError);
  CloseHandle(writer);
  EXPECT_TRUE(file.LoadFromFile(path));
}

}  // namespace
