// The one seam between Korvel's portable core and the operating system.
//
// Nothing outside the win32/ folders and the programs' entry files includes <windows.h>
// (cmake/check_layers.py holds the portable folders to it). Everything Korvel asks of the system
// is declared here, grouped by what it acts on, each with what it yields when the system says
// no: files and the log file, environment, processes, system information, text, registry,
// Windows Installer products, dialogs, time. What stays outside is the Win32 machinery itself:
// windows and their message loop, the thread that watches a started program, binding DLLs from
// the system directory at start-up (win32/system_library_win32.h), and the trust services
// beneath CheckSignature, which Ferrundel's catalog operations use too
// (win32/trust_library_win32.h). Two implementations exist: Win32Platform
// (win32/platform_win32.h/.cpp), the real one, and FakePlatform (fake/fake_platform.h), an
// in-memory machine for the native tests.
//
// All text is UTF-16. Paths are Windows paths with backslashes; the core never normalises them
// beyond what the system itself does. A path that holds a NUL names no file (the system would
// take only what comes before it): the file operations below treat it as missing, and
// ExpandVariables yields empty text for a source that holds one. Texts shown in a dialog show
// a NUL as U+FFFD.
//
// The core reaches the seam through Platform::Current(), the instance installed with
// ScopedPlatform; with none installed it raises std::logic_error. Korvel installs a Win32Platform
// at its very start (installer/main.cpp), the Windows test programs one for their whole run
// (tests/support/gtest_wmain.cpp), and KorvelPlan the machine it plans for. Tests install their
// own for their lifetime: a FakePlatform, or a subclass of Win32Platform that watches or replaces
// a few entries (the programs a run starts, the message boxes it shows) and leaves the rest to
// the system. The application's one piece of state, whether it is ending, lives in the installed
// object too, so each test starts with an application that is not. Nothing else about the
// machine is global.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A file opened for reading. Reads and seeks raise EReadError (errors.h) when the system fails.
class ReadStream {
public:
  virtual ~ReadStream() = default;
  virtual std::uint64_t Size() = 0;
  virtual std::uint64_t Position() = 0;
  virtual void Seek(std::uint64_t offset) = 0;
  // Reads up to count bytes and returns how many were read: fewer than count only when the end of
  // the file came first (0 at the end), so a short read tells the end without another read.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // The open file as the system refers to it (its HANDLE on Windows), for the system's own
  // checks of the very file this stream reads; 0 for a stream without one. Valid as long as this
  // object lives.
  virtual std::uintptr_t Handle() { return 0; }
};

// A file created for writing (CreateForWriting). Destroying it closes the file.
class WriteStream {
public:
  virtual ~WriteStream() = default;
  // Writes count bytes in pieces; returns how many were written before the system refused one.
  virtual std::size_t Write(const void* data, std::size_t count) = 0;
  // Sets the file's creation, last-access and last-write times to fileTime (100 ns since
  // 1601-01-01, UTC); a refusal changes nothing and is not reported.
  virtual void SetTimes(std::uint64_t fileTime) = 0;
};

// A program started by StartProcess. Destroying it closes the system's handles of the program,
// its first thread's before its process's; the program itself runs on.
class StartedProcess {
public:
  virtual ~StartedProcess() = default;
  // The process as the system refers to it (its HANDLE on Windows), to wait on with the
  // system's wait functions; valid as long as this object lives.
  virtual std::uintptr_t Handle() = 0;
  // The program's exit code: STILL_ACTIVE (259) while it runs, 0 when the system cannot tell.
  virtual std::uint32_t ExitCode() = 0;
  // Lets the first thread of a program started suspended (CREATE_SUSPENDED) run; false when the
  // system refuses.
  virtual bool Resume() = 0;
};

// What StartProcess yields: the started program, or none and the system error that kept it
// from starting (0 when the system named none).
struct ProcessStart {
  std::unique_ptr<StartedProcess> Process;
  std::uint32_t Error = 0;
};

struct DirectoryEntry {
  std::u16string Name;       // as the file system reports it
  bool IsDirectory = false;  // also true for junctions and directory symbolic links
  bool IsLink = false;       // a reparse point (junction or symbolic link)
};

struct SystemVersion {
  std::uint32_t Major = 0, Minor = 0, Build = 0;
  std::uint32_t ServicePackMajor = 0;  // 0 when the extended query fails
  std::uint32_t ProductType = 0;       // 1 workstation, 2 domain controller, 3 server; 0 on failure
};

struct VersionStrings {
  std::u16string Product;  // "ProductVersion" of the first translation, empty when missing
  std::u16string File;     // "FileVersion" of the first translation, empty when missing
};

// What the system's trust check says of a file's Authenticode signature.
struct SignatureFacts {
  // The trust check's verdict: 0 when the file carries a valid signature whose chain the
  // machine trusts; else its reason as an HRESULT (0x800B0100 TRUST_E_NOSIGNATURE, ...).
  std::uint32_t Status = 0x800B0100u;
  // The signing certificate's subject common name and its SHA-1 thumbprint (40 upper-case
  // hexadecimal digits); empty when the file has no signature the check could read.
  std::u16string SignerName;
  std::u16string Thumbprint;
};

// The registry's roots that packages may name, and the view of it a read takes.
enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot, Users };
// Native: the view of the system's own kind (the 64-bit one on 64-bit Windows, also from the
// 32-bit program); Bits32 and Bits64 name one view. 32-bit Windows has one view: all three name it.
enum class RegistryView { Native, Bits32, Bits64 };

// A registry value as read: its type (REG_SZ 1, REG_EXPAND_SZ 2, REG_BINARY 3, REG_DWORD 4,
// REG_MULTI_SZ 7, REG_QWORD 11, ...) and its data as text: a string as stored, without the NUL
// that ends it and unexpanded; the strings of a REG_MULTI_SZ joined by NULs; a REG_DWORD or
// REG_QWORD as unsigned decimal; anything else as upper-case hexadecimal bytes.
struct RegistryValue {
  std::uint32_t Type = 0;
  std::u16string Text;
};

// An opaque window handle (HWND on Windows); 0 is no window.
using WindowRef = std::uintptr_t;

class Platform {
public:
  virtual ~Platform() = default;

  static Platform& Current();

  // ---- Files and directories ----
  // True when a file (not a directory) exists at path; false on any failure.
  virtual bool FileExists(const std::u16string& path) = 0;
  // Opens for reading, sharing with readers but not writers. Raises EFOpenError with the
  // message "Datei <path> kann nicht geöffnet werden. <system text>" when that fails.
  virtual std::unique_ptr<ReadStream> OpenRead(const std::u16string& path) = 0;
  // Entries of directory + "*" in the order the file system lists them, "." and ".." included
  // when the system reports them; every attribute admitted. Nothing when it cannot start.
  virtual std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::u16string& directory) = 0;
  // A text that is the same for two paths exactly when they name the same directory (volume
  // and file index, after following links); empty when the system cannot tell.
  virtual std::u16string DirectoryIdentity(const std::u16string& path) = 0;
  // The version strings of a file's version resource; both empty when there are none.
  virtual VersionStrings ReadVersionStrings(const std::u16string& path) = 0;
  // The MD5 digest of the file at path when the machine knows it without reading the file: a
  // machine described by data (a planning profile) names digests, not bytes. Nothing on a real
  // machine, where the file is read.
  virtual std::optional<std::array<std::uint8_t, 16>> KnownMD5(const std::u16string& path) {
    (void)path;
    return std::nullopt;
  }
  // The Authenticode signature of the file that file reads (opened with OpenRead; path is the
  // name it was opened by): the trust check Ferrundel's verify makes, given the open file, so
  // that what is checked is what the stream holds open. The signer is read from the signature
  // also when the chain is not trusted. The check reads through the stream's handle; the stream
  // is left at the position it had (EReadError, as for its own reads, when the system refuses).
  virtual SignatureFacts CheckSignature(ReadStream& file, const std::u16string& path) = 0;
  // GetDriveTypeW of a drive root ("C:\"): 0 unknown, 1 no such root, 2 removable, 3 fixed,
  // 4 network, 5 CD, 6 RAM disk.
  virtual std::uint32_t DriveType(const std::u16string& root) = 0;
  // The process's current directory, without a trailing backslash unless it is a drive's root;
  // empty when the system cannot tell.
  virtual std::u16string CurrentDirectory() = 0;
  // Creates one directory (its parent must exist). Nothing is reported: an existing directory
  // stays, and a refusal shows when a file is created in it.
  virtual void MakeDirectory(const std::u16string& path) = 0;
  // True when something has that name and cannot be opened for reading and writing without
  // sharing: another program holds the file open, access is denied, or it is a directory (any
  // user may create folders in a drive's root). False when nothing has that name.
  virtual bool FileInUse(const std::u16string& path) = 0;
  // Creates or empties a file for reading and writing, shared with no one. Raises EFCreateError
  // with the message "Datei <path> kann nicht erstellt werden. <system text>" when that fails.
  virtual std::unique_ptr<WriteStream> CreateForWriting(const std::u16string& path) = 0;
  // Gives the file from the name to in one step, replacing a file of that name that no one holds
  // open (MoveFileExW, replacing, written through). Empty when done, else the system's reason.
  virtual std::u16string RenameReplacing(const std::u16string& from, const std::u16string& to) = 0;
  // Deletes a file; nothing is reported.
  virtual void RemoveFile(const std::u16string& path) = 0;

  // ---- Environment and process ----
  // ExpandEnvironmentStringsW into a 32768-unit buffer, without the NUL, untrimmed. Undefined
  // variables stay as written. Empty when the call fails or the result would not fit (the
  // system expands into at most 32767 units with the NUL: texts of 32767 units or more).
  virtual std::u16string ExpandVariables(const std::u16string& source) = 0;
  // Full path of the running program file.
  virtual std::u16string ModuleFileName() = 0;
  // The process command line split into arguments, the program at position 0.
  virtual std::vector<std::u16string> CommandLineArguments() = 0;
  // True for a 32-bit process on 64-bit Windows; false whenever IsWow64Process is missing or fails.
  virtual bool IsWow64() = 0;
  // Loads "kernel32.dll" by name and keeps it loaded until ReleaseKernelLibrary; false when it
  // cannot be loaded. Functions that older Windows versions lack are looked up through it.
  virtual bool HoldKernelLibrary() = 0;
  // Releases what HoldKernelLibrary loaded; does nothing when nothing is held.
  virtual void ReleaseKernelLibrary() = 0;
  // GetLastError: the calling thread's last system error, 0 when there is none.
  virtual std::uint32_t LastSystemError() = 0;
  // Switches WOW64 file-system redirection off for the calling thread, for the rest of the
  // process (Wow64DisableWow64FsRedirection of the already loaded kernel32.dll, looked up at run
  // time); false when kernel32 is not loaded, the function is missing or the call is refused.
  virtual bool DisableFileSystemRedirection() = 0;

  // ---- Processes ----
  // CreateProcessW of commandLine (applicationName empty: the line's first token names the
  // program) with these creation flags and STARTF_USESHOWWINDOW with showWindow, no security
  // attributes, no inherited handles, the caller's environment and current directory. A
  // command line or name that holds a NUL is not started: error 87 (ERROR_INVALID_PARAMETER).
  virtual ProcessStart StartProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                                    std::uint32_t creationFlags, std::uint16_t showWindow) = 0;

  // ---- The application ----
  // True once the application has been asked to end: the message steps (message_loop_win32.h)
  // mark it when they meet the WM_QUIT that closing the main window posts. It never goes back.
  bool ApplicationTerminating() const { return terminating_; }
  void MarkApplicationTerminating() { terminating_ = true; }

  // ---- System information ----
  // GetVersionExW with the extended record (major, minor, build always; the rest 0 on failure).
  virtual SystemVersion QuerySystemVersion() = 0;
  // Low byte of the processor architecture of GetNativeSystemInfo (GetSystemInfo when missing).
  virtual std::uint8_t NativeProcessorArchitecture() = 0;
  // GetLocaleInfoW(locale, LOCALE_IDEFAULTLANGUAGE) without its NUL; empty on failure.
  virtual std::u16string LocaleDefaultLanguage(std::uint32_t locale) = 0;

  // ---- Locale and text ----
  // The system's locale-aware lower-case mapping (CharLowerBuffW), same length as the input.
  virtual std::u16string LowerCase(const std::u16string& text) = 0;
  // lstrcmpW: negative, 0 or positive.
  virtual int CompareStrings(const std::u16string& a, const std::u16string& b) = 0;
  // Decodes bytes in the system's ANSI code page.
  virtual std::u16string AnsiToUnicode(const std::string& bytes) = 0;
  // Encodes in the ANSI code page; characters it cannot represent become its default character.
  virtual std::string UnicodeToAnsi(const std::u16string& text) = 0;

  // ---- Registry (HKEY_LOCAL_MACHINE, in the default view of the build) ----
  // Deletes subkey with everything below it; a missing or protected key changes nothing.
  virtual void DeleteMachineKeyTree(const std::u16string& subkey) = 0;
  // The integer value name of subkey (opened, never created); nothing when either is missing.
  virtual std::optional<std::int32_t> ReadMachineInteger(const std::u16string& subkey, const std::u16string& name) = 0;
  // Writes an integer value into an existing subkey; false when the key does not open.
  virtual bool WriteMachineInteger(const std::u16string& subkey, const std::u16string& name, std::int32_t value) = 0;

  // ---- Registry, any root and view; reading only ----
  // True when subkey of root exists in view (opened for reading values).
  virtual bool RegistryKeyExists(RegistryRoot root, const std::u16string& subkey, RegistryView view) = 0;
  // The value name of subkey (the key's default value for an empty name); nothing when the key
  // or the value is missing or cannot be read.
  virtual std::optional<RegistryValue> ReadRegistryValue(RegistryRoot root, const std::u16string& subkey,
                                                         const std::u16string& name, RegistryView view) = 0;

  // ---- Windows Installer; reading only ----
  // The version text (the product's VersionString, as Programs and Features shows it) of the
  // Windows Installer product with this product code ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
  // upper case) when it is installed for the machine or for the current user. Nothing when it is
  // not installed there (unknown, only advertised, or installed for another user), for a code that
  // is no product code, and when Windows Installer cannot be asked.
  virtual std::optional<std::u16string> InstalledProductVersion(const std::u16string& productCode) = 0;

  // ---- Dialogs ----
  // A modal MessageBoxW; returns the button pressed (IDOK is 1), 0 when it could not be shown.
  virtual int ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption,
                          std::uint32_t style) = 0;

  // ---- Time ----
  // GetTickCount: milliseconds since the system started, wrapping at 2^32.
  virtual std::uint32_t TickCount() = 0;
  // The current UTC time as a file time (100 ns since 1601-01-01).
  virtual std::uint64_t UtcFileTime() = 0;
  // Suspends the calling thread for at least this long; handles no messages meanwhile.
  virtual void Sleep(std::uint32_t milliseconds) = 0;

private:
  bool terminating_ = false;
};

// Installs a platform for the lifetime of this object and restores the previous one after.
class ScopedPlatform {
public:
  explicit ScopedPlatform(Platform& platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
  Platform* previous_;
};

