/*
 * The ThisMachine overrides that would act on the machine: creating a file always throws, starting
 * a process reports access denied with no handle, and every message box answers IDOK.
 */
#include "planner/win32/this_machine_win32.h"

#include <windows.h>

#include "sysinfo/errors.h"

std::unique_ptr<WriteStream> ThisMachine::CreateForWriting(const std::u16string& path) {
  throw EFCreateError(u"Datei " + path + u" wird beim Planen nicht angelegt.");
}

ProcessStart ThisMachine::StartProcess(const std::u16string&, const std::u16string&, std::uint32_t, std::uint16_t) {
  return ProcessStart{nullptr, ERROR_ACCESS_DENIED};
}

int ThisMachine::ShowMessage(WindowRef, const std::u16string&, const std::u16string&, std::uint32_t) { return IDOK; }
