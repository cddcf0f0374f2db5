// An in-memory machine for the native tests: a Windows-like file system (paths compared without
// regard to case, backslashes, drive letters), an environment, a registry, message boxes and
// started programs that are recorded instead of shown or run, and a clock the test moves by hand
// (and Sleep moves on).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sysinfo/platform.h"

class FakePlatform : public Platform {
public:
  FakePlatform();
  // A copy is a machine of its own: the same files, folders, environment, registry, clock and
  // records, and nothing done to one reaches the other.
  FakePlatform(const FakePlatform&) = default;
  FakePlatform& operator=(const FakePlatform&) = default;

  // ---- Setting up the machine ----
  // Adds or replaces a file; missing parent directories are created.
  void AddFile(const std::u16string& path, const std::string& bytes);
  void AddDirectory(const std::u16string& path);
  // A junction or directory symbolic link at path that leads to target (which need not exist).
  // Paths through it resolve to the target; listings report it as a directory and a link.
  void AddDirectoryLink(const std::u16string& path, const std::u16string& target);
  void Remove(const std::u16string& path);
  // A file that another program holds open for writing: OpenRead refuses it, FileInUse reports
  // it and CreateForWriting cannot replace it.
  void LockForWriting(const std::u16string& path, bool locked = true);
  // What CheckSignature reports for the file at path; a file without reports an unsigned one.
  void SetSignature(const std::u16string& path, SignatureFacts facts);
  // True while a stream that OpenRead made of the file at path is open. Like a file opened for
  // reading on Windows without sharing for writers or deletion, such a file cannot be created
  // anew, replaced or removed meanwhile, and FileInUse reports it.
  bool HeldOpen(const std::u16string& path);
  // The bytes of a file; nothing when there is no file of that name.
  std::optional<std::string> FileBytes(const std::u16string& path);
  // The creation, access and write time of a file (one value: SetTimes sets all three alike);
  // 0 when none was set or there is no such file.
  std::uint64_t FileTimes(const std::u16string& path);
  void SetVersionStrings(const std::u16string& path, VersionStrings strings);
  void SetEnvironment(const std::u16string& name, const std::u16string& value);
  void SetModuleFileName(const std::u16string& path) { moduleFileName_ = path; }
  void SetArguments(std::vector<std::u16string> arguments) { arguments_ = std::move(arguments); }

  struct ShownMessage {
    WindowRef Owner;
    std::u16string Text;
    std::u16string Caption;
    std::uint32_t Style;
  };
  std::vector<ShownMessage> Messages;  // every message box, in order
  std::vector<std::u16string> AskedToExist;  // every path FileExists was asked about, in order

  bool Wow64 = false;
  bool KernelLibraryHeld = false;     // between HoldKernelLibrary and ReleaseKernelLibrary
  bool RedirectionOff = false;        // set by DisableFileSystemRedirection
  bool RedirectionAvailable = true;   // false: Wow64DisableWow64FsRedirection is missing
  SystemVersion Version{6, 1, 7601, 1, 1};
  std::uint8_t Architecture = 9;         // x64
  std::u16string DefaultLanguage = u"0407";
  std::uint32_t Tick = 1000;
  std::uint64_t FileTime = 133000000000000000ULL;
  std::uint32_t LastError = 0;
  // Drive types by lower-case drive letter; a letter missing here has no root directory (1).
  std::map<char16_t, std::uint32_t> DriveTypes{{u'c', 3}};
  std::u16string WorkingDirectory = u"C:\\Setup";

  struct StartedProgram {
    std::u16string ApplicationName;
    std::u16string CommandLine;
    std::uint32_t CreationFlags;
    std::uint16_t ShowWindow;
  };
  std::vector<StartedProgram> Started;  // every StartProcess, in order, started or not
  std::uint32_t StartError = 0;         // not 0: StartProcess fails with this error
  std::uint32_t ProgramExitCode = 0;    // the exit code of every started program
  // The registry that RegistryKeyExists and ReadRegistryValue read: a root always exists, a key
  // once it, a key below it or a value in it was set. Names compare without regard to case. On a
  // machine whose Architecture is 32-bit every view names the one registry; on a 64-bit one
  // Native is Bits64.
  void AddRegistryKey(RegistryRoot root, RegistryView view, const std::u16string& subkey);
  void SetRegistryValue(RegistryRoot root, RegistryView view, const std::u16string& subkey, const std::u16string& name,
                        RegistryValue value);
  // The Windows Installer products that InstalledProductVersion reports, each with its version
  // text (installed for the machine or for the user, alike). Codes compare without regard to case.
  void SetInstalledProduct(const std::u16string& productCode, const std::u16string& version);
  void RemoveInstalledProduct(const std::u16string& productCode);
  // HKLM as "subkey\\name" -> integer; a subkey exists when it is in MachineKeys.
  std::map<std::u16string, std::int32_t> MachineValues;
  std::vector<std::u16string> MachineKeys;

  // ---- Platform ----
  bool FileExists(const std::u16string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::u16string& path) override;
  std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::u16string& directory) override;
  std::u16string DirectoryIdentity(const std::u16string& path) override;
  VersionStrings ReadVersionStrings(const std::u16string& path) override;
  SignatureFacts CheckSignature(ReadStream& file, const std::u16string& path) override;
  std::uint32_t DriveType(const std::u16string& root) override;
  std::u16string CurrentDirectory() override { return WorkingDirectory; }
  void MakeDirectory(const std::u16string& path) override;
  bool FileInUse(const std::u16string& path) override;
  std::unique_ptr<WriteStream> CreateForWriting(const std::u16string& path) override;
  std::u16string RenameReplacing(const std::u16string& from, const std::u16string& to) override;
  void RemoveFile(const std::u16string& path) override;
  std::u16string ExpandVariables(const std::u16string& source) override;
  std::u16string ModuleFileName() override { return moduleFileName_; }
  std::vector<std::u16string> CommandLineArguments() override { return arguments_; }
  bool IsWow64() override { return Wow64; }
  bool HoldKernelLibrary() override { return KernelLibraryHeld = true; }
  void ReleaseKernelLibrary() override { KernelLibraryHeld = false; }
  std::uint32_t LastSystemError() override { return LastError; }
  bool DisableFileSystemRedirection() override;
  ProcessStart StartProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                            std::uint32_t creationFlags, std::uint16_t showWindow) override;
  SystemVersion QuerySystemVersion() override { return Version; }
  std::uint8_t NativeProcessorArchitecture() override { return Architecture; }
  std::u16string LocaleDefaultLanguage(std::uint32_t) override { return DefaultLanguage; }
  std::u16string LowerCase(const std::u16string& text) override;
  int CompareStrings(const std::u16string& a, const std::u16string& b) override;
  std::u16string AnsiToUnicode(const std::string& bytes) override;
  std::string UnicodeToAnsi(const std::u16string& text) override;
  void DeleteMachineKeyTree(const std::u16string& subkey) override;
  std::optional<std::int32_t> ReadMachineInteger(const std::u16string& subkey, const std::u16string& name) override;
  bool WriteMachineInteger(const std::u16string& subkey, const std::u16string& name, std::int32_t value) override;
  bool RegistryKeyExists(RegistryRoot root, const std::u16string& subkey, RegistryView view) override;
  std::optional<RegistryValue> ReadRegistryValue(RegistryRoot root, const std::u16string& subkey,
                                                 const std::u16string& name, RegistryView view) override;
  std::optional<std::u16string> InstalledProductVersion(const std::u16string& productCode) override;
  int ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption,
                  std::uint32_t style) override;
  std::uint32_t TickCount() override { return Tick; }
  std::uint64_t UtcFileTime() override { return FileTime; }
  // Moves the clock on: the tick count by milliseconds, the file time by as much.
  void Sleep(std::uint32_t milliseconds) override;

private:
  struct Node {
    std::u16string Name;  // last component as written
    bool IsDirectory = false;
    std::shared_ptr<const std::string> Bytes;  // a file's content, shared with its open streams
    bool LockedForWriting = false;
    std::shared_ptr<const VersionStrings> Versions;  // none: no version resource
    std::shared_ptr<const SignatureFacts> Signature;  // none: unsigned
    // Shared with every open read stream of the file: more than one owner means it is held open.
    std::shared_ptr<const int> Readers = std::make_shared<const int>(0);
    bool Held() const { return LockedForWriting || Readers.use_count() > 1; }
    std::u16string LinkTarget;  // key of the target when the node is a directory link
    std::uint64_t Times = 0;    // creation, access and write time, once SetTimes has set them
  };
  // Owns one node; a copy owns a copy of it, so that copying the machine copies its files.
  class NodeHolder {
  public:
    explicit NodeHolder(std::unique_ptr<Node> node = nullptr) : node_(std::move(node)) {}
    // The copy's file is not held open by the original's streams.
    NodeHolder(const NodeHolder& other) : node_(other.node_ ? std::make_unique<Node>(*other.node_) : nullptr) {
      if (node_) node_->Readers = std::make_shared<const int>(0);
    }
    NodeHolder(NodeHolder&&) noexcept = default;
    NodeHolder& operator=(NodeHolder other) noexcept {
      node_ = std::move(other.node_);
      return *this;
    }
    explicit operator bool() const { return node_ != nullptr; }
    Node* get() const { return node_.get(); }
    Node* operator->() const { return node_.get(); }
    Node& operator*() const { return *node_; }

  private:
    std::unique_ptr<Node> node_;
  };
  class FileWriter;
  static std::u16string Key(const std::u16string& path);  // lower case, no trailing backslash
  // The key with every link along it replaced by its target; empty when links go round in circles.
  std::u16string Resolve(std::u16string key) const;
  Node* Find(const std::u16string& path);
  Node& Slot(const std::u16string& key);  // the node of key, made empty when missing

  // By key; the nodes sit apart, so that a look-up reads only small entries on its way.
  std::unordered_map<std::u16string, NodeHolder> nodes_;
  bool hasLinks_ = false;
  // "root|view|lower-case subkey", and the same with "\\" and the lower-case value name.
  std::u16string RegistryKeyName(RegistryRoot root, RegistryView view, const std::u16string& subkey) const;
  std::set<std::u16string> registryKeys_;
  std::map<std::u16string, RegistryValue> registryValues_;
  std::map<std::u16string, std::u16string> products_;  // lower-case product code -> version text
  std::map<std::u16string, std::u16string> environment_;  // lower-case name -> value
  std::u16string moduleFileName_ = u"C:\\Setup\\Korvel.exe";
  std::vector<std::u16string> arguments_{u"C:\\Setup\\Korvel.exe"};
};

// Lower case as the fake machine's locale maps it: ASCII, Latin-1 and Latin Extended-A.
char16_t FakeLower(char16_t c);
