// The log file: where the run's log is written and how. After the last row the run writes the
// log pane's text to kLogFileName, %systemdrive%\ZebLog.txt with the variable expanded
// (install_run.cpp). When that name is held open by another program or taken by a folder, the
// log goes to ZebLog(0).txt, ZebLog(1).txt or ZebLog(2).txt; never to a CD or a drive of unknown
// type (the free-name rule in sysinfo/free_file_name.h, which the result file shares). The text
// is written in the ANSI code page, and the file's times are those of the moment of writing.
// Portable: the drive, the directories and the file are the seam's (platform.h).
#pragma once

#include <string>

inline constexpr char16_t kLogFileName[] = u"%systemdrive%\\ZebLog.txt";
// The numbered names tried after the log's own: ZebLog(0).txt to ZebLog(2).txt.
inline constexpr int kLogFileAlternatives = 3;

// Writes text, converted to the ANSI code page (characters it cannot hold become its default
// character), to the file FreeFileName chooses for fileName with kLogFileAlternatives, and
// gives the file's creation, access and write times the current UTC time
// (Platform::UtcFileTime). True when the text was written. False, touching nothing, for an empty
// text or when no name is free. Raises EFCreateError when the chosen file cannot be created.
bool WriteLogFile(const std::u16string& fileName, const std::u16string& text);
