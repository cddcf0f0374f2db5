#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "installer/startup/file_search.h"
#include "installer/startup/tree_listing.h"
#include "sysinfo/errors.h"

namespace {

std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

// The tree that make-search-tree.sh made, as a path of Wine's drive Z:, with a trailing backslash.
std::u16string TreeRoot() {
  const char* unixPath = std::getenv("KORVEL_SEARCH_TREE");
  if (!unixPath) return {};
  std::u16string root = u"Z:" + FromUtf8(unixPath);
  for (char16_t& c : root) {
    if (c == u'/') c = u'\\';
  }
  return root + u"\\";
}

std::string Joined(const std::vector<std::u16string>& paths) {
  std::string out;
  for (const auto& p : paths) out += ToUtf8(p) + "\n";
  return out;
}

class FileSearchOnWindows : public testing::Test {
protected:
  void SetUp() override {
    root = TreeRoot();
    ASSERT_FALSE(root.empty()) << "KORVEL_SEARCH_TREE is not set";
    // Hidden and system entries are found like any other.
    const auto hide = [&](const std::u16string& path, DWORD attributes) {
      SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()), attributes);
    };
    hide(root + u"Hidden", FILE_ATTRIBUTE_HIDDEN);
    hide(root + u"Hidden\\package.xml", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  }
  std::u16string root;
};

TEST_F(FileSearchOnWindows, FindsEveryPackageDescriptionOnce) {
  std::vector<std::u16string> found;
  FindFiles(root, true, found, u"package.xml");
  // Wine lists names sorted without regard to case; the link A\loop leads back to the top and
  // C\again to A, both searched already.
  EXPECT_EQ(Joined(found), ToUtf8(root + u"A\\B\\Package.XML\n" + root + u"C\\package.xml\\package.xml\n" + root +
                                  u"Hidden\\package.xml\n" + root + u"package.xml\n"));
}

// What the listing calls missing, the system does not find; what the system finds, in any
// spelling of its letters, the listing never calls missing.
TEST_F(FileSearchOnWindows, TheListingAgreesWithTheSystem) {
  TreeListing listing;
  std::vector<std::u16string> found;
  FindFiles(root, true, found, u"package.xml", &listing);
  std::vector<std::u16string> everyFile;
  FindFiles(root, true, everyFile, u"*");
  ASSERT_GT(everyFile.size(), 8u);
  std::vector<std::u16string> probes;
  for (const std::u16string& file : everyFile) {
    std::u16string upper = file;
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    probes.insert(probes.end(), {file, upper, file + u"x", file + u"\\setup.exe", file + u".", file + u"::$DATA"});
  }
  for (const char16_t* name : {u"setup.exe", u"A\\setup.exe", u"A\\B\\x64\\setup.exe", u"a\\LOOP\\package.xml",
                               u"C\\again\\B\\Package.xml", u"A\\..\\package.xml", u"PACKAG~1.XML"})
    probes.push_back(root + name);
  int missing = 0;
  for (const std::u16string& probe : probes) {
    const bool there = GetFileAttributesW(reinterpret_cast<const wchar_t*>(probe.c_str())) != INVALID_FILE_ATTRIBUTES;
    if (listing.CertainlyMissing(probe)) {
      ++missing;
      EXPECT_FALSE(there) << ToUtf8(probe);
    }
    if (there) {
      EXPECT_FALSE(listing.CertainlyMissing(probe)) << ToUtf8(probe);
    }
  }
  EXPECT_GT(missing, 8);  // the listing does settle the plain misses
}

TEST_F(FileSearchOnWindows, TranslationSearchStaysInItsFolder) {
  std::vector<std::u16string> found;
  FindFiles(root + u"translation", false, found, u"*.xml");
  EXPECT_EQ(Joined(found), ToUtf8(root + u"translation\\english.xml\n"));
}

TEST_F(FileSearchOnWindows, MissingFolderGivesNothing) {
  std::vector<std::u16string> found;
  FindFiles(root + u"no such folder", true, found, u"*");
  EXPECT_TRUE(found.empty()) << Joined(found);
}

TEST_F(FileSearchOnWindows, LinkMadeByTheSystemLeadingBackIsSearchedOnce) {
  // Where the system can make a directory symbolic link itself, one that leads back up.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring top = std::wstring(temp) + L"korvel-link-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(top.c_str(), nullptr);
  CreateDirectoryW((top + L"\\sub").c_str(), nullptr);
  HANDLE file = CreateFileW((top + L"\\sub\\package.xml").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // Windows Vista and later; the programs' headers declare only what XP has.
  using CreateLinkFn = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
  const auto createLink = reinterpret_cast<CreateLinkFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
  // SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!createLink || !createLink((top + L"\\sub\\up").c_str(), top.c_str(), 0x1 | 0x2)) {
    GTEST_SKIP() << "this system makes no directory symbolic links (error " << GetLastError() << ")";
  }
  std::vector<std::u16string> found;
  FindFiles(U16(top), true, found, u"package.xml");
  EXPECT_EQ(Joined(found), ToUtf8(U16(top) + u"\\sub\\package.xml\n"));
}

}  // namespace
