// The real platform: every entry of the seam (platform.h) as the Win32 call that performs it.
// Korvel installs one at its start (installer/main.cpp). Tests of the Windows side may install a
// subclass of their own that watches or replaces a few entries and leaves the rest to the system.
#pragma once

#include "sysinfo/platform.h"
#include "sysinfo/win32/unique_handle.h"

class TrustLibrary;

class Win32Platform : public Platform {
public:
  // ---- Files and directories ----
  bool FileExists(const std::u16string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::u16string& path) override;
  SignatureFacts CheckSignature(ReadStream& file, const std::u16string& path) override;
  bool RegistryKeyExists(RegistryRoot root, const std::u16string& subkey, RegistryView view) override;
  std::optional<RegistryValue> ReadRegistryValue(RegistryRoot root, const std::u16string& subkey,
                                                 const std::u16string& name, RegistryView view) override;
  std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::u16string& directory) override;
  std::u16string DirectoryIdentity(const std::u16string& path) override;
  VersionStrings ReadVersionStrings(const std::u16string& path) override;
  std::uint32_t DriveType(const std::u16string& root) override;
  std::u16string CurrentDirectory() override;
  void MakeDirectory(const std::u16string& path) override;
  bool FileInUse(const std::u16string& path) override;
  std::unique_ptr<WriteStream> CreateForWriting(const std::u16string& path) override;
  std::u16string RenameReplacing(const std::u16string& from, const std::u16string& to) override;
  void RemoveFile(const std::u16string& path) override;

  // ---- Environment and process ----
  std::u16string ExpandVariables(const std::u16string& source) override;
  std::u16string ModuleFileName() override;
  std::vector<std::u16string> CommandLineArguments() override;
  bool IsWow64() override;
  bool HoldKernelLibrary() override;
  void ReleaseKernelLibrary() override;
  std::uint32_t LastSystemError() override;
  bool DisableFileSystemRedirection() override;

  // ---- Processes ----
  ProcessStart StartProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                            std::uint32_t creationFlags, std::uint16_t showWindow) override;

  // ---- System information ----
  SystemVersion QuerySystemVersion() override;
  std::uint8_t NativeProcessorArchitecture() override;
  std::u16string LocaleDefaultLanguage(std::uint32_t locale) override;

  // ---- Locale and text ----
  std::u16string LowerCase(const std::u16string& text) override;
  int CompareStrings(const std::u16string& a, const std::u16string& b) override;
  std::u16string AnsiToUnicode(const std::string& bytes) override;
  std::string UnicodeToAnsi(const std::u16string& text) override;

  // ---- Registry ----
  void DeleteMachineKeyTree(const std::u16string& subkey) override;
  std::optional<std::int32_t> ReadMachineInteger(const std::u16string& subkey, const std::u16string& name) override;
  bool WriteMachineInteger(const std::u16string& subkey, const std::u16string& name, std::int32_t value) override;

  // ---- Windows Installer ----
  std::optional<std::u16string> InstalledProductVersion(const std::u16string& productCode) override;

  // ---- Dialogs ----
  int ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption,
                  std::uint32_t style) override;

  // ---- Time ----
  std::uint32_t TickCount() override;
  std::uint64_t UtcFileTime() override;
  void Sleep(std::uint32_t milliseconds) override;

  Win32Platform();
  ~Win32Platform() override;

private:
  UniqueLibrary kernel_;  // held from start-up to exit
  std::unique_ptr<TrustLibrary> trust_;  // bound at the first signature check, held to exit
};
