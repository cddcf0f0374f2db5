// The Windows machine KorvelPlan runs on, as Korvel would see it started from the tree's folder
// (--this-machine): files, environment, version, language and registry are the system's own.
// The plan changes nothing on it: the registry stays as it is, no message box is shown, no
// program is started, nothing is written, and Korvel's "Sleep" does not wait.
#pragma once

#include <string>
#include <vector>

#include "sysinfo/win32/platform_win32.h"

class ThisMachine : public Win32Platform {
public:
  // appPath: the tree's folder, with a trailing backslash.
  explicit ThisMachine(std::u16string appPath) : appPath_(std::move(appPath)) {}

  std::u16string ModuleFileName() override { return appPath_ + u"Korvel.exe"; }
  std::vector<std::u16string> CommandLineArguments() override { return {ModuleFileName()}; }
  void MakeDirectory(const std::u16string&) override {}
  std::unique_ptr<WriteStream> CreateForWriting(const std::u16string& path) override;
  std::u16string RenameReplacing(const std::u16string&, const std::u16string&) override {
    return u"planning writes nothing";
  }
  void RemoveFile(const std::u16string&) override {}
  ProcessStart StartProcess(const std::u16string&, const std::u16string&, std::uint32_t, std::uint16_t) override;
  void DeleteMachineKeyTree(const std::u16string&) override {}
  bool WriteMachineInteger(const std::u16string&, const std::u16string&, std::int32_t) override { return true; }
  int ShowMessage(WindowRef, const std::u16string&, const std::u16string&, std::uint32_t) override;
  void Sleep(std::uint32_t) override {}

private:
  std::u16string appPath_;
};
