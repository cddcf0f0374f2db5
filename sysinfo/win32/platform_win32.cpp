// The real platform: each operation of the seam as the Win32 call that performs it.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <shellapi.h>

#include "sysinfo/errors.h"
#include "sysinfo/number_text.h"
#include "sysinfo/win32/installed_products_win32.h"
#include "sysinfo/win32/platform_win32.h"
#include "sysinfo/win32/registry_tree_win32.h"
#include "sysinfo/win32/system_library_win32.h"
#include "sysinfo/win32/trust_library_win32.h"
#include "sysinfo/win32/unique_handle.h"
#include "sysinfo/win32/win32_text.h"

namespace {

class FileReadStream : public ReadStream {
public:
  FileReadStream(UniqueHandle handle, std::u16string path) : handle_(std::move(handle)), path_(std::move(path)) {}
  std::uintptr_t Handle() override { return reinterpret_cast<std::uintptr_t>(handle_.get()); }
  std::uint64_t Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.get(), &size)) Fail();
    return static_cast<std::uint64_t>(size.QuadPart);
  }
  std::uint64_t Position() override {
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(handle_.get(), zero, &position, FILE_CURRENT)) Fail();
    return static_cast<std::uint64_t>(position.QuadPart);
  }
  void Seek(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_.get(), to, nullptr, FILE_BEGIN)) Fail();
  }
  std::size_t Read(void* buffer, std::size_t count) override {
    // ReadFile takes at most a DWORD's worth at a time. Reading a file, it returns less than it
    // was asked for only at the file's end, so a short read ends the piece without another call.
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      DWORD read = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 0x40000000));
      if (!ReadFile(handle_.get(), bytes + done, chunk, &read, nullptr)) Fail();
      done += read;
      if (read < chunk) break;
    }
    return done;
  }

private:
  [[noreturn]] void Fail() {
    throw EReadError(u"Lesefehler in " + path_ + u". " + SystemErrorText(GetLastError()));
  }
  UniqueHandle handle_;
  std::u16string path_;
};

class FileWriteStream : public WriteStream {
public:
  explicit FileWriteStream(UniqueHandle handle) : handle_(std::move(handle)) {}
  std::size_t Write(const void* data, std::size_t count) override {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 0x10000000));
      DWORD written = 0;
      if (!WriteFile(handle_.get(), bytes + done, chunk, &written, nullptr) || written == 0) break;
      done += written;
    }
    return done;
  }
  void SetTimes(std::uint64_t fileTime) override {
    FILETIME stamp;
    stamp.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
    stamp.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    SetFileTime(handle_.get(), &stamp, &stamp, &stamp);
  }

private:
  UniqueHandle handle_;
};

class Win32StartedProcess : public StartedProcess {
public:
  Win32StartedProcess(UniqueHandle process, UniqueHandle thread)
      : process_(std::move(process)), thread_(std::move(thread)) {}
  std::uintptr_t Handle() override { return reinterpret_cast<std::uintptr_t>(process_.get()); }
  std::uint32_t ExitCode() override {
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.get(), &exitCode);
    return exitCode;
  }
  bool Resume() override { return ResumeThread(thread_.get()) != static_cast<DWORD>(-1); }

private:
  // Declared in this order, the thread handle is closed before the process handle.
  UniqueHandle process_;
  UniqueHandle thread_;
};

class RegistryKey {
public:
  RegistryKey(const std::u16string& subkey, REGSAM access, HKEY root = HKEY_LOCAL_MACHINE) {
    if (HoldsNul(subkey) || RegOpenKeyExW(root, W(subkey), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY get() const { return key_; }

private:
  HKEY key_ = nullptr;
};

}  // namespace

bool Win32Platform::FileExists(const std::u16string& path) {
  if (HoldsNul(path)) return false;
  const DWORD attributes = GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::unique_ptr<ReadStream> Win32Platform::OpenRead(const std::u16string& path) {
  if (HoldsNul(path)) {
    throw EFOpenError(u"Datei " + path + u" kann nicht geöffnet werden. " + SystemErrorText(ERROR_INVALID_NAME));
  }
  UniqueHandle handle(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) {
    throw EFOpenError(u"Datei " + path + u" kann nicht geöffnet werden. " + SystemErrorText(GetLastError()));
  }
  return std::make_unique<FileReadStream>(std::move(handle), path);
}

Win32Platform::Win32Platform() = default;
Win32Platform::~Win32Platform() = default;

SignatureFacts Win32Platform::CheckSignature(ReadStream& file, const std::u16string& path) {
  // Bound once, by their system paths, with everything the check would load late. Korvel has
  // loaded them all at its start (installer/safe_dll_loading_win32.h), so this only takes one
  // more reference to each; a program that has not, and has WOW64 file-system redirection off,
  // gets them loaded with redirection switched on around each load (LoadSystemLibrary).
  if (!trust_) trust_ = std::make_unique<TrustLibrary>();
  const std::uint64_t position = file.Position();
  const FileSignature signature = CheckFileSignature(trust_->EntryPoints(), std::wstring(path.begin(), path.end()),
                                                     reinterpret_cast<HANDLE>(file.Handle()));
  // The check reads the file through the stream's own handle; its reader goes on where it was.
  file.Seek(position);
  return {static_cast<std::uint32_t>(signature.Status), U(signature.SignerName.c_str(), signature.SignerName.size()),
          U(signature.Thumbprint.c_str(), signature.Thumbprint.size())};
}

std::optional<std::vector<DirectoryEntry>> Win32Platform::ListDirectory(const std::u16string& directory) {
  if (HoldsNul(directory)) return std::nullopt;
  WIN32_FIND_DATAW data;
  UniqueFindHandle find(FindFirstFileW(W(directory + u"*"), &data));
  if (!find) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  do {
    entries.push_back({U(data.cFileName), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (FindNextFileW(find.get(), &data));
  return entries;
}

std::u16string Win32Platform::DirectoryIdentity(const std::u16string& path) {
  if (HoldsNul(path)) return {};
  UniqueHandle handle(CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return {};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle.get(), &info)) return {};
  return DecimalText(info.dwVolumeSerialNumber) + u":" +
         DecimalText((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

std::u16string Win32Platform::ExpandVariables(const std::u16string& source) {
  // The system would expand only the part before the NUL and hand that back as the whole.
  if (HoldsNul(source)) return {};
  // n counts the terminating NUL; a result that did not fit reports a larger n and leaves
  // the buffer's content undefined. Paths fit the small buffer; a longer result is expanded
  // again into the largest buffer, and yields nothing if it does not fit there. The system
  // expands into at most 32767 units, NUL included, whatever the buffer: a text of 32767
  // units comes back cut short while n still claims it fit, so n must stay below the
  // buffer's size.
  const auto fits = [](const wchar_t* buffer, DWORD n, DWORD size) {
    return n != 0 && n < size && buffer[n - 1] == L'\0';
  };
  wchar_t small[512];
  DWORD n = ExpandEnvironmentStringsW(W(source), small, 512);
  if (fits(small, n, 512)) return U(small, n - 1);
  if (n == 0) return {};
  std::vector<wchar_t> buffer(0x8000, 0);
  n = ExpandEnvironmentStringsW(W(source), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (!fits(buffer.data(), n, static_cast<DWORD>(buffer.size()))) return {};
  return U(buffer.data(), n - 1);
}

std::u16string Win32Platform::ModuleFileName() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return U(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::u16string> Win32Platform::CommandLineArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::u16string> result;
  if (!arguments) return result;
  for (int i = 0; i < count; ++i) result.push_back(U(arguments[i]));
  LocalFree(arguments);
  return result;
}

void Win32Platform::ReleaseKernelLibrary() { kernel_.reset(); }

SystemVersion Win32Platform::QuerySystemVersion() {
  SystemVersion result;
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);  // 284, the extended record
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
    result = {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber, info.wServicePackMajor,
              info.wProductType};
  } else {
    OSVERSIONINFOW basic{};
    basic.dwOSVersionInfoSize = sizeof(basic);
    if (GetVersionExW(&basic)) result = {basic.dwMajorVersion, basic.dwMinorVersion, basic.dwBuildNumber, 0, 0};
  }
#pragma GCC diagnostic pop
  return result;
}

std::u16string Win32Platform::LocaleDefaultLanguage(std::uint32_t locale) {
  const int n = GetLocaleInfoW(locale, LOCALE_IDEFAULTLANGUAGE, nullptr, 0);
  if (n <= 0) return {};
  std::vector<wchar_t> buffer(n);
  const int got = GetLocaleInfoW(locale, LOCALE_IDEFAULTLANGUAGE, buffer.data(), n);
  if (got <= 0) return {};
  return U(buffer.data(), got - 1);
}

std::u16string Win32Platform::LowerCase(const std::u16string& text) {
  std::u16string out(text);
  // The system lowers ASCII as A to Z: names, paths and placeholders mostly are ASCII, and
  // are lowered here without a call.
  bool ascii = true;
  for (char16_t& c : out) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  if (!ascii) CharLowerBuffW(reinterpret_cast<wchar_t*>(out.data()), static_cast<DWORD>(out.size()));
  return out;
}

int Win32Platform::CompareStrings(const std::u16string& a, const std::u16string& b) {
  if (!HoldsNul(a) && !HoldsNul(b)) return lstrcmpW(W(a), W(b));
  // lstrcmpW ends at a NUL: the pieces between NULs are compared in turn, and a text with
  // more pieces after equal ones is the greater, so texts that differ after a NUL still differ.
  std::size_t i = 0, j = 0;
  for (;;) {
    const std::size_t endA = a.find(u'\0', i), endB = b.find(u'\0', j);
    const std::u16string pieceA = a.substr(i, endA == std::u16string::npos ? std::u16string::npos : endA - i);
    const std::u16string pieceB = b.substr(j, endB == std::u16string::npos ? std::u16string::npos : endB - j);
    const int order = lstrcmpW(W(pieceA), W(pieceB));
    if (order != 0) return order;
    const bool moreA = endA != std::u16string::npos, moreB = endB != std::u16string::npos;
    if (!moreA || !moreB) return moreA == moreB ? 0 : (moreA ? 1 : -1);
    i = endA + 1;
    j = endB + 1;
  }
}

std::u16string Win32Platform::AnsiToUnicode(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string Win32Platform::UnicodeToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, W(text), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, W(text), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void Win32Platform::DeleteMachineKeyTree(const std::u16string& subkey) {
  // What RegDeleteTreeW asks of the key, and the values inside it; nothing more.
  RegistryKey key(subkey, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE);
  if (!key.get()) return;
  // RegDeleteTreeW came with Vista: looked up in advapi32, which the program imports and so
  // is loaded already (asking for its handle loads nothing); without it, by hand.
  using DeleteTreeFn = LONG(WINAPI*)(HKEY, LPCWSTR);
  const HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
  const auto deleteTree = reinterpret_cast<DeleteTreeFn>(
      reinterpret_cast<void*>(advapi ? GetProcAddress(advapi, "RegDeleteTreeW") : nullptr));
  if (deleteTree) deleteTree(key.get(), nullptr);
  else DeleteSubkeysBottomUp(key.get());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, W(subkey));
}

std::optional<std::int32_t> Win32Platform::ReadMachineInteger(const std::u16string& subkey, const std::u16string& name) {
  // Reading only: a user who may not change the key (KorvelPlan --this-machine, run by a
  // package author) still reads it.
  RegistryKey key(subkey, KEY_QUERY_VALUE);
  if (!key.get()) return std::nullopt;
  DWORD type = 0, value = 0, size = sizeof(value);
  if (RegQueryValueExW(key.get(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

bool Win32Platform::WriteMachineInteger(const std::u16string& subkey, const std::u16string& name, std::int32_t value) {
  RegistryKey key(subkey, KEY_SET_VALUE);
  if (!key.get()) return false;
  const DWORD data = static_cast<DWORD>(value);
  return RegSetValueExW(key.get(), W(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
         ERROR_SUCCESS;
}

namespace {

HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::Users: return HKEY_USERS;
  }
  return HKEY_LOCAL_MACHINE;
}

// The access flag that picks the view. The native view of a 32-bit program on 64-bit Windows is
// the 64-bit one; a 64-bit program sees it anyway. 32-bit Windows ignores the flags (XP and later).
REGSAM ViewFlag(RegistryView view, bool wow64) {
  switch (view) {
    case RegistryView::Native: return wow64 ? KEY_WOW64_64KEY : 0;
    case RegistryView::Bits32: return KEY_WOW64_32KEY;
    case RegistryView::Bits64: return KEY_WOW64_64KEY;
  }
  return 0;
}

// Text of the data as RegistryValue documents it.
std::u16string RegistryText(DWORD type, const std::vector<BYTE>& data) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
      std::u16string text(data.size() / 2, u'\0');
      if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
      // Stored with one NUL at the end (two for a multi-string), or none by a careless writer.
      while (!text.empty() && text.back() == u'\0') text.pop_back();
      return text;
    }
    case REG_DWORD:
      if (data.size() >= 4) return DecimalText(static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24));
      break;
    case REG_QWORD:
      if (data.size() >= 8) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) value = value << 8 | data[static_cast<std::size_t>(i)];
        return DecimalText(value);
      }
      break;
    default:
      break;
  }
  return HexBytes(data.data(), data.size());
}

}  // namespace

bool Win32Platform::RegistryKeyExists(RegistryRoot root, const std::u16string& subkey, RegistryView view) {
  return RegistryKey(subkey, KEY_QUERY_VALUE | ViewFlag(view, IsWow64()), RootKey(root)).get() != nullptr;
}

std::optional<RegistryValue> Win32Platform::ReadRegistryValue(RegistryRoot root, const std::u16string& subkey,
                                                              const std::u16string& name, RegistryView view) {
  if (HoldsNul(name)) return std::nullopt;
  RegistryKey key(subkey, KEY_QUERY_VALUE | ViewFlag(view, IsWow64()), RootKey(root));
  if (!key.get()) return std::nullopt;
  // The value may grow between asking its size and reading it: asked again until it fits.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), W(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> data(size);
    const LONG status = RegQueryValueExW(key.get(), W(name), nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    data.resize(size);
    return RegistryValue{type, RegistryText(type, data)};
  }
  return std::nullopt;
}

std::optional<std::u16string> Win32Platform::InstalledProductVersion(const std::u16string& productCode) {
  return ::InstalledProductVersion(SystemInstallerFunctions(), productCode);
}

int Win32Platform::ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption,
                               std::uint32_t style) {
  return MessageBoxW(reinterpret_cast<HWND>(owner), W(WindowText(text)), W(WindowText(caption)), style);
}

std::uint32_t Win32Platform::TickCount() { return GetTickCount(); }

std::uint64_t Win32Platform::UtcFileTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void Win32Platform::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t Win32Platform::LastSystemError() { return GetLastError(); }

std::uint32_t Win32Platform::DriveType(const std::u16string& root) {
  if (HoldsNul(root)) return DRIVE_NO_ROOT_DIR;
  return GetDriveTypeW(W(root));
}

std::u16string Win32Platform::CurrentDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return {};
    if (n < buffer.size()) return U(buffer.data(), n);
    buffer.resize(n);
  }
}

void Win32Platform::MakeDirectory(const std::u16string& path) {
  if (!HoldsNul(path)) CreateDirectoryW(W(path), nullptr);
}

bool Win32Platform::FileInUse(const std::u16string& path) {
  if (HoldsNul(path)) return false;
  const DWORD attributes = GetFileAttributesW(W(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
  UniqueHandle file(CreateFileW(W(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return !file;
}

std::unique_ptr<WriteStream> Win32Platform::CreateForWriting(const std::u16string& path) {
  if (HoldsNul(path)) {
    throw EFCreateError(u"Datei " + path + u" kann nicht erstellt werden. " + SystemErrorText(ERROR_INVALID_NAME));
  }
  UniqueHandle file(CreateFileW(W(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    throw EFCreateError(u"Datei " + path + u" kann nicht erstellt werden. " + SystemErrorText(GetLastError()));
  }
  return std::make_unique<FileWriteStream>(std::move(file));
}

std::u16string Win32Platform::RenameReplacing(const std::u16string& from, const std::u16string& to) {
  if (HoldsNul(from) || HoldsNul(to)) return SystemErrorText(ERROR_INVALID_NAME);
  if (MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return SystemErrorText(GetLastError());
}

void Win32Platform::RemoveFile(const std::u16string& path) {
  if (!HoldsNul(path)) DeleteFileW(W(path));
}

ProcessStart Win32Platform::StartProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                                         std::uint32_t creationFlags, std::uint16_t showWindow) {
  // The system would start what comes before the NUL, with other parameters or another program.
  if (HoldsNul(commandLine) || HoldsNul(applicationName)) return {nullptr, ERROR_INVALID_PARAMETER};
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = showWindow;
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(applicationName.empty() ? nullptr : W(applicationName), line.data(), nullptr, nullptr, FALSE,
                      creationFlags, nullptr, nullptr, &startup, &info)) {
    return {nullptr, GetLastError()};
  }
  return {std::make_unique<Win32StartedProcess>(UniqueHandle(info.hProcess), UniqueHandle(info.hThread)), 0};
}

bool Win32Platform::IsWow64() {
  // kernel32 is loaded in every process; asking for its handle loads nothing, which matters here:
  // the package loader asks with redirection off.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return false;
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  const auto isWow64Process =
      reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  if (!isWow64Process) return false;
  BOOL flag = FALSE;
  return isWow64Process(GetCurrentProcess(), &flag) && flag;
}

bool Win32Platform::HoldKernelLibrary() {
  if (!kernel_) kernel_ = LoadSystemLibrary(L"kernel32.dll");
  return static_cast<bool>(kernel_);
}

bool Win32Platform::DisableFileSystemRedirection() { return SwitchRedirectionOff(); }

std::uint8_t Win32Platform::NativeProcessorArchitecture() {
  SYSTEM_INFO info{};
  using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
  // GetNativeSystemInfo is missing before Windows XP; look it up in the held kernel library.
  const HMODULE kernel = kernel_ ? kernel_.get() : GetModuleHandleW(L"kernel32.dll");
  const auto getNative = reinterpret_cast<GetNativeSystemInfoFn>(
      reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, "GetNativeSystemInfo") : nullptr));
  if (getNative) getNative(&info);
  else GetSystemInfo(&info);
  return static_cast<std::uint8_t>(info.wProcessorArchitecture & 0xFF);
}

VersionStrings Win32Platform::ReadVersionStrings(const std::u16string& path) {
  VersionStrings result;
  if (HoldsNul(path)) return result;
  // version.dll is bound at run time from the system directory: an elevated installer must
  // never pick up a DLL of that name planted in its own folder.
  static UniqueLibrary version = LoadSystemLibrary(L"version.dll");
  if (!version) return result;
  using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  const auto symbol = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(version.get(), name)); };
  const auto getSize = reinterpret_cast<SizeFn>(symbol("GetFileVersionInfoSizeW"));
  const auto getInfo = reinterpret_cast<InfoFn>(symbol("GetFileVersionInfoW"));
  const auto query = reinterpret_cast<QueryFn>(symbol("VerQueryValueW"));
  if (!getSize || !getInfo || !query) return result;

  DWORD ignored = 0;
  const DWORD size = getSize(W(path), &ignored);
  if (size == 0) return result;
  std::vector<unsigned char> block(size);
  if (!getInfo(W(path), 0, size, block.data())) return result;
  DWORD* translation = nullptr;
  UINT length = 0;
  if (!query(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      !translation || length < sizeof(DWORD)) {
    return result;
  }
  const auto read = [&](const wchar_t* key) -> std::u16string {
    wchar_t subBlock[64];
    swprintf(subBlock, 64, L"\\StringFileInfo\\%04x%04x\\%ls", LOWORD(*translation), HIWORD(*translation), key);
    wchar_t* value = nullptr;
    UINT chars = 0;
    if (!query(block.data(), subBlock, reinterpret_cast<void**>(&value), &chars) || !value) return {};
    // The value is NUL-terminated within the block; chars bounds the search.
    std::size_t n = 0;
    while (n < chars && value[n] != L'\0') ++n;
    return U(value, n);
  };
  result.Product = read(L"ProductVersion");
  result.File = read(L"FileVersion");
  return result;
}

std::u16string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text = n ? U(buffer, n) : u"Systemfehler " + DecimalText(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() <= u' ' || text.back() == u'.')) text.pop_back();
  return text;
}
