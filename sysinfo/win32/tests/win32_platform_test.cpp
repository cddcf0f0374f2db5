/*
 * Exercises the Windows Platform against the real system: files and folders under a fresh
 * temporary folder, text conversion and comparison, ticks and sleep, and registry keys below a
 * per-process base key. One test gives every path-taking call a path with an embedded NUL and
 * expects each to find nothing. The registry tests build keys with the raw registry functions, act
 * through Platform or DeleteSubkeysBottomUp, and compare sorted listings taken before and after.
 * When they reach their end, they remove the keys they wrote below HKEY_LOCAL_MACHINE, which needs
 * the rights to write there.
 */
#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "sysinfo/win32/registry_tree_win32.h"
#include "sysinfo/win32/tests/win32_test_files.h"

TEST(Win32Platform, SeesRealFilesAndDirectories) {
  Platform& os = Platform::Current();
  const std::u16string windir = os.ExpandVariables(u"%windir%");
  ASSERT_FALSE(windir.empty());
  // FileExists is false for the Windows folder itself: a folder does not count as a file here.
  EXPECT_FALSE(os.FileExists(windir));
  EXPECT_TRUE(os.FileExists(windir + u"\\system32\\kernel32.dll"));
  // The folder is listed with a trailing backslash; a folder that cannot be listed gives an empty
  // optional, as the missing folder below shows.
  auto entries = os.ListDirectory(windir + u"\\");
  ASSERT_TRUE(entries);
  EXPECT_FALSE(entries->empty());
  EXPECT_FALSE(os.ListDirectory(u"C:\\no such directory\\"));
}

TEST(Win32Platform, ConvertsTextInTheAnsiCodePage) {
  Platform& os = Platform::Current();
  // Pure ASCII comes through the ANSI code page unchanged in both directions.
  EXPECT_EQ(os.AnsiToUnicode("abc"), u"abc");
  EXPECT_EQ(os.UnicodeToAnsi(u"abc"), "abc");
  EXPECT_EQ(os.LowerCase(u"ABC"), u"abc");
  // The texts are compared as text, not as numbers: '1' sorts before '5', so "100;a" comes first.
  EXPECT_LT(os.CompareStrings(u"100;a", u"50;a"), 0);
}

// ASCII is lowered without asking the system: it must come out as the system lowers it, also
// in front of a character only the system knows.
TEST(Win32Platform, LowersAsTheSystemDoes) {
  Platform& os = Platform::Current();
  std::u16string ascii;
  // All 128 ASCII code units, the NUL included.
  for (char16_t c = 0; c < 0x80; ++c) ascii += c;
  // The three texts are ASCII alone, ASCII followed by non-ASCII letters, and a path whose
  // non-ASCII letters come before the ASCII run.
  for (const std::u16string& text : {ascii, ascii + u"\u00C4\u0130\u212A", u"%ÄRGER%\\SETUP.EXE" + ascii}) {
    std::wstring expected(text.begin(), text.end());
    // The length is passed, so the NUL inside each text does not stop the system's lowering.
    CharLowerBuffW(expected.data(), static_cast<DWORD>(expected.size()));
    EXPECT_EQ(os.LowerCase(text), std::u16string(expected.begin(), expected.end()));
  }
}

// The system takes a path only up to its first NUL, so each of these would reach an existing file
// or folder by the part before it. A path that holds a NUL names nothing.
TEST(Win32Platform, APathWithANulNamesNoFile) {
  Platform& os = Platform::Current();
  // A single NUL character, put inside each path below.
  const std::u16string nul(1, u'\0');
  const std::u16string folder = U16(FreshFolder(L"nul"));
  ASSERT_TRUE(WriteBytes(std::wstring(folder.begin(), folder.end()) + L"a.exe", "MZ"));
  // Preconditions: the folder, a.exe and kernel32's version strings are all found, so a false row
  // below comes from the NUL and not from a missing target.
  ASSERT_TRUE(os.FileExists(folder + u"a.exe"));
  const std::u16string kernel = os.ExpandVariables(u"%windir%\\system32\\kernel32.dll");
  ASSERT_FALSE(os.ReadVersionStrings(kernel).File.empty());
  // Each row calls one Platform method with a NUL in its argument and returns whether that call
  // found something; in each row the part before the NUL names something real.
  const struct {
    const char* label;
    std::function<bool()> namesSomething;
  } rows[] = {
      {"FileExists", [&] { return os.FileExists(folder + u"a.exe" + nul + u"b.exe"); }},
      {"FileInUse", [&] { return os.FileInUse(folder + u"a.exe" + nul + u"b.exe"); }},
      {"DriveType", [&] { return os.DriveType(u"C:\\" + nul) != 1; }},
      {"ListDirectory", [&] { return os.ListDirectory(folder + u"*" + nul).has_value(); }},
      {"DirectoryIdentity", [&] { return !os.DirectoryIdentity(folder + nul + u"sub").empty(); }},
      {"ReadVersionStrings", [&] { return !os.ReadVersionStrings(kernel + nul + u".txt").File.empty(); }},
      {"ExpandVariables", [&] { return !os.ExpandVariables(u"%windir%" + nul + u"\\x").empty(); }},
      {"OpenRead", [&] {
         // OpenRead reports a miss by throwing EFOpenError rather than by a return value.
         try {
           os.OpenRead(folder + u"a.exe" + nul + u"b.exe");
           return true;
         } catch (const EFOpenError&) {
           return false;
         }
       }},
  };
  // The label names the failing row.
  for (const auto& row : rows) EXPECT_FALSE(row.namesSomething()) << row.label;
}

TEST(Win32Platform, WritesFilesAndTellsWhichAreInUse) {
  Platform& os = Platform::Current();
  const std::u16string folder = U16(FreshFolder(L"write"));
  // The first three characters are the root of the temporary folder's drive, such as "C:\\".
  EXPECT_EQ(os.DriveType(folder.substr(0, 3)), static_cast<std::uint32_t>(DRIVE_FIXED));
  EXPECT_FALSE(os.CurrentDirectory().empty());
  const std::u16string sub = folder + u"sub";
  os.MakeDirectory(sub);
  // A folder counts as in use, since its name cannot be taken by a new file.
  EXPECT_TRUE(os.FileInUse(sub)) << "a folder takes the name";
  const std::u16string file = sub + u"\\out.txt";
  EXPECT_FALSE(os.FileInUse(file));
  {
    // The stream lives only in this block; leaving the block closes the file.
    const auto stream = os.CreateForWriting(file);
    EXPECT_EQ(stream->Write("abc", 3), 3u);
    // The count is in FILETIME steps of 100 nanoseconds and becomes the file's last write time,
    // which is checked below.
    stream->SetTimes(126227808000000000ULL);  // 2001-01-01 00:00:00 UTC
    EXPECT_TRUE(os.FileInUse(file)) << "held open without sharing";
  }
  // Once the stream is closed, the file is free again.
  EXPECT_FALSE(os.FileInUse(file));
  auto read = os.OpenRead(file);
  char bytes[8] = {};
  // The buffer has room for 8 bytes, but only the 3 written come back.
  EXPECT_EQ(read->Read(bytes, sizeof(bytes)), 3u);
  EXPECT_EQ(std::string(bytes, 3), "abc");
  // Closes the file before its times are read straight from the system.
  read.reset();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(std::wstring(file.begin(), file.end()).c_str(), GetFileExInfoStandard, &data));
  // The 64-bit FILETIME is rebuilt from its high and low halves.
  EXPECT_EQ((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime,
            126227808000000000ULL);
  try {
    // The folder "missing" was never made, so creating the file fails.
    os.CreateForWriting(folder + u"missing\\out.txt");
    FAIL() << "expected EFCreateError";
  } catch (const EFCreateError& e) {
    // rfind at position 0 tests for a prefix: the message must start with the German text naming
    // the path, and system text may follow it.
    EXPECT_EQ(e.Message().rfind(u"Datei " + folder + u"missing\\out.txt kann nicht erstellt werden. ", 0), 0u)
        << ToUtf8(e.Message());
  }
}

TEST(Win32Platform, TellsTheLastSystemErrorAndSleeps) {
  Platform& os = Platform::Current();
  SetLastError(ERROR_ACCESS_DENIED);
  // The error set just before must come back unchanged from LastSystemError.
  EXPECT_EQ(os.LastSystemError(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  // The tick count moves in steps of up to 16 ms.
  const std::uint32_t before = os.TickCount();
  os.Sleep(200);
  // The unsigned subtraction stays right across a wrap of the 32-bit count; accepting 150 of the
  // 200 ms leaves room for the tick steps.
  EXPECT_GE(os.TickCount() - before, 150u);
}

// lstrcmpW ends at a NUL; texts that differ only after one still compare unequal.
TEST(Win32Platform, ComparesTextsPastANul) {
  Platform& os = Platform::Current();
  const std::u16string nul(1, u'\0');
  // When the parts before the NUL match, the parts after it decide.
  EXPECT_LT(os.CompareStrings(u"a" + nul + u"b", u"a" + nul + u"c"), 0);
  EXPECT_GT(os.CompareStrings(u"a" + nul + u"c", u"a" + nul + u"b"), 0);
  // A text that goes on past a NUL is greater than its first part alone, and "a" is less than "a"
  // followed by a NUL.
  EXPECT_GT(os.CompareStrings(u"a" + nul + u"b", u"a"), 0);
  EXPECT_LT(os.CompareStrings(u"a", u"a" + nul), 0);
  EXPECT_EQ(os.CompareStrings(u"a" + nul + u"b", u"a" + nul + u"b"), 0);
  EXPECT_LT(os.CompareStrings(u"a" + nul + u"z", u"b"), 0);  // the first piece decides first
}

TEST(Win32Platform, OpenReadOfAMissingFileRaisesTheFileOpenError) {
  EXPECT_THROW(Platform::Current().OpenRead(u"C:\\no such file.bin"), EFOpenError);
}

namespace {

// A tree of keys below HKEY_LOCAL_MACHINE, each key with one value, next to keys that must stay.
const wchar_t* const kTestKeys[] = {
    L"tree", L"tree\\z",
    L"tree\\a", L"tree\\a\\b", L"tree\\a\\b\\c", L"tree\\a\\b\\c\\d", L"tree\\a\\b\\c\\d\\e", L"tree\\a\\b2",
    L"tree\\wide\\1\\x", L"tree\\wide\\2\\x", L"tree\\wide\\3\\x", L"tree\\wide\\4\\x", L"tree\\wide\\5\\x",
    L"tree2", L"neighbour\\kept",
};

// The key name holds the process id, so runs in separate processes use separate trees.
std::wstring TestBase() { return L"Software\\Korvel key test " + std::to_wstring(GetCurrentProcessId()); }

// Creates every key of kTestKeys below base, making missing parents on the way, and gives each a
// DWORD named "value" set to 1; it stops with false at the first failure.
bool MakeTestTree(const std::wstring& base) {
  for (const wchar_t* name : kTestKeys) {
    HKEY key = nullptr;
    // RegCreateKeyExW also opens a key that already exists.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (base + L"\\" + name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const DWORD data = 1;
    const LONG set = RegSetValueExW(key, L"value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
    // The key is closed before the write's result is checked, so a failed write leaves no handle
    // open.
    RegCloseKey(key);
    if (set != ERROR_SUCCESS) return false;
  }
  return true;
}

// Every key below base as "a\\b" and every value as "a\\b:name" (":name" for base's own), sorted.
std::vector<std::wstring> KeysAndValues(const std::wstring& base) {
  // pending is a stack of relative paths still to visit, starting with base itself as the empty
  // path.
  std::vector<std::wstring> found, pending{L""};
  while (!pending.empty()) {
    const std::wstring relative = pending.back();
    pending.pop_back();
    HKEY key = nullptr;
    const std::wstring path = relative.empty() ? base : base + L"\\" + relative;
    // A key that cannot be opened is skipped, and its subkeys go unlisted.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    wchar_t name[256];
    // The length counts characters in both directions: each call sets it to the name's length, so
    // it is reset before the next call.
    DWORD length = 256;
    for (DWORD i = 0; RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
      found.push_back(relative + L":" + std::wstring(name, length));
      length = 256;
    }
    length = 256;
    for (DWORD i = 0; RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
      // Children of base get no leading backslash, so they appear as "a" rather than "\\a".
      const std::wstring child = relative.empty() ? std::wstring(name, length) : relative + L"\\" + name;
      found.push_back(child);
      pending.push_back(child);
      length = 256;
    }
    RegCloseKey(key);
  }
  // Sorting makes the listing independent of the order in which keys were visited.
  std::sort(found.begin(), found.end());
  return found;
}

void RemoveTestTree(const std::wstring& base) {
  HKEY key = nullptr;
  // A missing base leaves nothing to remove.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, base.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  DeleteSubkeysBottomUp(key);
  RegCloseKey(key);
  // base itself can be deleted by RegDeleteKeyW only after its subkeys are gone.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, base.c_str());
}

struct KeyDeletion {
  const char* what;
  bool byHand;        // DeleteSubkeysBottomUp on the open key; else Platform::DeleteMachineKeyTree
  const wchar_t* key;  // below the test's base
  bool keyStays;      // the key itself and its value remain
};

// For "tree\\a\\b" the sibling "tree\\a\\b2" must survive; for "tree\\no such key" the listing
// must not change at all.
const KeyDeletion kKeyDeletions[] = {
    {"by hand: every level below the key goes, the key and its value stay", true, L"tree", true},
    {"by hand: a key without subkeys keeps its value", true, L"tree\\z", true},
    {"platform: the key and everything below it go, the neighbours stay", false, L"tree", false},
    {"platform: a key goes, not its sibling whose name starts alike", false, L"tree\\a\\b", false},
    {"platform: a missing key changes nothing", false, L"tree\\no such key", false},
};

TEST(Win32Platform, DeletesRegistryKeyTrees) {
  const std::wstring base = TestBase();
  for (const KeyDeletion& c : kKeyDeletions) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh tree, whatever the previous case left.
    RemoveTestTree(base);
    ASSERT_TRUE(MakeTestTree(base));
    const std::vector<std::wstring> before = KeysAndValues(base);
    // Each key and its value, and the keys made on the way, without a value: "neighbour",
    // "tree\\wide" and its five.
    ASSERT_EQ(before.size(), 2 * std::size(kTestKeys) + 7);

    if (c.byHand) {
      HKEY key = nullptr;
      // The key is opened with full access so that its subkeys can be removed through the handle.
      ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (base + L"\\" + c.key).c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
      EXPECT_TRUE(DeleteSubkeysBottomUp(key));
      RegCloseKey(key);
    } else {
      Platform::Current().DeleteMachineKeyTree(U16(base + L"\\" + c.key));
    }

    const std::wstring key = c.key;
    const auto gone = [&](const std::wstring& entry) {
      // itself matches the key's own entry or one of its values, written "key:name".
      const bool itself = entry == key || entry.rfind(key + L":", 0) == 0;
      // Everything below the key goes in each case, and the key and its values go too unless
      // keyStays. For "tree\\a\\b", the entry "tree\\a\\b2" starts with neither "tree\\a\\b\\" nor
      // "tree\\a\\b:", so it stays; for a missing key nothing matches.
      return entry.rfind(key + L"\\", 0) == 0 || (itself && !c.keyStays);
    };
    std::vector<std::wstring> expected = before;
    std::erase_if(expected, gone);
    EXPECT_EQ(KeysAndValues(base), expected);
  }
  // Removes the tree left by the last case.
  RemoveTestTree(base);
}

// Gives the key at path (below HKLM) the access control list sddl describes ("D:P(A;;KR;;;WD)":
// everyone may read, nobody may change).
bool SetKeyAccess(const std::wstring& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // The system allocates the descriptor, which is freed with LocalFree below.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) return false;
  HKEY key = nullptr;
  // Opening asks only for WRITE_DAC, which the owner keeps even under a list that forbids change.
  bool set = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS;
  if (set) {
    set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  LocalFree(descriptor);
  return set;
}

// A key the user may read but not change, as HKLM\SYSTEM\Setup is for a user who is not an
// administrator: a read needs no more than reading. (The owner may always change the list.)
TEST(Win32Platform, ReadsAMachineIntegerFromAKeyItMayNotChange) {
  const std::wstring base = TestBase();
  RemoveTestTree(base);
  ASSERT_TRUE(MakeTestTree(base));
  const std::wstring path = base + L"\\neighbour\\kept";
  // Everyone may read the key, and no one may change it.
  ASSERT_TRUE(SetKeyAccess(path, L"D:P(A;;KR;;;WD)"));
  HKEY writable = nullptr;
  const LONG open = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &writable);
  if (open == ERROR_SUCCESS) RegCloseKey(writable);
  // Checks that the list took effect: opening for full access must be refused, or the reads below
  // prove nothing.
  EXPECT_EQ(open, ERROR_ACCESS_DENIED) << "the key can be changed after all: the test shows nothing";

  EXPECT_EQ(Platform::Current().ReadMachineInteger(U16(path), u"value"), std::optional<std::int32_t>(1));
  // The write is refused and reports false, leaving the value at 1.
  EXPECT_FALSE(Platform::Current().WriteMachineInteger(U16(path), u"value", 0));
  EXPECT_EQ(Platform::Current().ReadMachineInteger(U16(path), u"value"), std::optional<std::int32_t>(1));

  // Grants everyone full access, after which the write goes through.
  ASSERT_TRUE(SetKeyAccess(path, L"D:P(A;;KA;;;WD)"));
  EXPECT_TRUE(Platform::Current().WriteMachineInteger(U16(path), u"value", 0));
  EXPECT_EQ(Platform::Current().ReadMachineInteger(U16(path), u"value"), std::optional<std::int32_t>(0));
  RemoveTestTree(base);
}

// Values of every type, written with the registry functions in each view, read back through the
// seam: the text of each type, the default value, and which view a read sees.
TEST(Win32Platform, ReadsRegistryValuesOfEveryTypeInTheViewAskedFor) {
  const std::wstring key = L"Software\\KorvelTest\\Values";
  // Writes one value in the given view, creating the key there if needed; a failure to create the
  // key stops the test.
  const auto write = [&](REGSAM view, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(handle);
  };
  const wchar_t text[] = L"1.2.3";
  // Holds two strings, each ending in its NUL, followed by the list's closing NUL from the
  // literal.
  const wchar_t multi[] = L"a\0b\0";
  // The value is above the largest int32, so its text must show it as unsigned.
  const DWORD dword = 4000000000u;
  const unsigned long long qword = 18000000000000000000ull;
  const BYTE binary[] = {0x01, 0xAB};
  // Two characters with no NUL, stored as a REG_SZ that lacks its terminator.
  const wchar_t unterminated[] = {L'x', L'y'};
  // An empty name writes the key's default value.
  write(KEY_WOW64_64KEY, L"", REG_SZ, text, sizeof text);
  write(KEY_WOW64_64KEY, L"Text", REG_SZ, text, sizeof text);
  write(KEY_WOW64_64KEY, L"Multi", REG_MULTI_SZ, multi, sizeof multi);
  write(KEY_WOW64_64KEY, L"Dword", REG_DWORD, &dword, sizeof dword);
  write(KEY_WOW64_64KEY, L"Qword", REG_QWORD, &qword, sizeof qword);
  write(KEY_WOW64_64KEY, L"Binary", REG_BINARY, binary, sizeof binary);
  write(KEY_WOW64_64KEY, L"Unterminated", REG_SZ, unterminated, sizeof unterminated);
  // The 32-bit view gets its own "Text", which tells the two views apart.
  write(KEY_WOW64_32KEY, L"Text", REG_SZ, L"32", sizeof L"32");

  Platform& platform = Platform::Current();
  // "text" in lower case still finds "Text", because registry value names ignore case. The
  // multi-string reads as its strings joined by one NUL, without the closing NULs, and binary
  // reads as upper-case hex with two digits per byte.
  const struct {
    const char16_t* name;
    std::uint32_t type;
    std::u16string text;
  } rows[] = {{u"", REG_SZ, u"1.2.3"},          {u"text", REG_SZ, u"1.2.3"},
              {u"Multi", REG_MULTI_SZ, std::u16string(u"a\0b", 3)},
              {u"Dword", REG_DWORD, u"4000000000"}, {u"Qword", REG_QWORD, u"18000000000000000000"},
              {u"Binary", REG_BINARY, u"01AB"},     {u"Unterminated", REG_SZ, u"xy"}};
  for (const auto& row : rows) {
    const std::optional<RegistryValue> value =
        platform.ReadRegistryValue(RegistryRoot::LocalMachine, U16(key), row.name, RegistryView::Bits64);
    ASSERT_TRUE(value) << ToUtf8(row.name);
    EXPECT_EQ(value->Type, row.type) << ToUtf8(row.name);
    EXPECT_EQ(value->Text, row.text) << ToUtf8(row.name);
  }
  // The native view is the 64-bit one, also for the 32-bit program; the 32-bit view is another.
  EXPECT_EQ(platform.ReadRegistryValue(RegistryRoot::LocalMachine, U16(key), u"Text", RegistryView::Native)->Text,
            u"1.2.3");
  EXPECT_EQ(platform.ReadRegistryValue(RegistryRoot::LocalMachine, U16(key), u"Text", RegistryView::Bits32)->Text,
            u"32");
  // Only the 64-bit view holds "Multi".
  EXPECT_FALSE(platform.ReadRegistryValue(RegistryRoot::LocalMachine, U16(key), u"Multi", RegistryView::Bits32));
  EXPECT_FALSE(platform.ReadRegistryValue(RegistryRoot::LocalMachine, U16(key), u"Missing", RegistryView::Native));
  // Nothing was written under the current user.
  EXPECT_FALSE(platform.ReadRegistryValue(RegistryRoot::CurrentUser, U16(key), u"Text", RegistryView::Native));
  // A NUL inside the key path finds no key.
  EXPECT_FALSE(platform.ReadRegistryValue(RegistryRoot::LocalMachine, U16(key) + std::u16string(1, u'\0') + u"x",
                                          u"Text", RegistryView::Native));
  EXPECT_TRUE(platform.RegistryKeyExists(RegistryRoot::LocalMachine, U16(key), RegistryView::Native));
  // The key exists in the 32-bit view because "Text" was written there.
  EXPECT_TRUE(platform.RegistryKeyExists(RegistryRoot::LocalMachine, U16(key), RegistryView::Bits32));
  EXPECT_FALSE(platform.RegistryKeyExists(RegistryRoot::LocalMachine, U16(key) + u"\\Missing", RegistryView::Native));
  EXPECT_FALSE(platform.RegistryKeyExists(RegistryRoot::Users, U16(key), RegistryView::Native));
  // Deletes the key in each view; the key has no subkeys.
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_32KEY, 0);
}

}  // namespace
