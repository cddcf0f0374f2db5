/*
 * Turns an installer path into the command the run starts, quoting a path that contains a blank
 * and putting the Windows Installer program with "/i" before a .msi package; it also recognises a
 * command line that starts one of the two system programs by bare name.
 */
#include "installer/window/run/command_line.h"

#include "sysinfo/ascii_case.h"

namespace {

// The extension of the last component of path, dot included; empty when it has no dot.
std::u16string Extension(const std::u16string& path) {
  // The scan runs backward and stops at the first separator, so "C:\a.b\setup" has no extension
  // while "C:\dir\pkg.MSI" gives ".MSI".
  for (std::size_t i = path.size(); i > 0; --i) {
    const char16_t c = path[i - 1];
    if (c == u'.') return path.substr(i - 1);
    if (c == u'\\' || c == u'/' || c == u':') break;
  }
  return {};
}

bool IsWindowsInstallerPackage(const std::u16string& path) {
  const std::u16string ext = Extension(path);
  const std::u16string msi = u".msi";
  if (ext.size() != msi.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    if (AsciiLower(ext[i]) != msi[i]) return false;
  }
  return true;
}

}  // namespace

std::u16string BuildCommand(const std::u16string& path) {
  std::u16string command = path;
  if (path.find(u' ') != std::u16string::npos) command = u"\"" + path + u"\"";
  if (IsWindowsInstallerPackage(path)) command = std::u16string(kWindowsInstallerProgram) + u" /i " + command;
  return command;
}

std::u16string SystemProgramOf(const std::u16string& commandLine) {
  for (const std::u16string program : {kWindowsInstallerProgram, kShutdownProgram}) {
    // Requiring a blank or the end right after the name keeps "msiexec.exe2" from matching.
    if (commandLine.compare(0, program.size(), program) == 0 &&
        (commandLine.size() == program.size() || commandLine[program.size()] == u' ')) {
      return program;
    }
  }
  return {};
}
