// How the run makes a row's command line: BuildCommand(path) + " " + param. A path with a blank
// is quoted, and a ".msi" package goes to the Windows Installer as msiexec.exe /i "path" param.
// msiexec.exe and shutdown.exe are started from the system directory, never from a copy beside
// Korvel or in the current folder (SystemProgramOf below; the start itself is StartAndWait in
// installer/window/win32/run_and_wait_win32.h).
#pragma once

#include <string>

// The system programs the run starts by name: an installer package goes to the Windows
// Installer, and the restart to the shutdown program.
inline constexpr char16_t kWindowsInstallerProgram[] = u"msiexec.exe";
inline constexpr char16_t kShutdownProgram[] = u"shutdown.exe";

// The command that starts path: quoted when it contains a blank, and behind "msiexec.exe /i "
// when the extension of its last component is ".msi" in any letter case. An empty path stays
// empty.
std::u16string BuildCommand(const std::u16string& path);

// The system program a command line of the run starts by bare name ("msiexec.exe" or
// "shutdown.exe", when the line begins with it followed by a blank or nothing); empty for any
// other command line. Such a program is started from the system directory, never from a copy
// beside Korvel or in the current folder, and its command line stays as it is.
std::u16string SystemProgramOf(const std::u16string& commandLine);
