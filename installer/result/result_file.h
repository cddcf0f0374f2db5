// Writing the result file so that a reader never sees half of it: the bytes go to
// "<chosen name>.tmp" beside it, which then takes the chosen name in one step
// (Platform::RenameReplacing: on Windows MoveFileExW, replacing the old file, written through).
// The name is chosen by the free-name rule the log follows too (sysinfo/free_file_name.h).
#pragma once

#include <string>

// How many numbered alternatives are tried after the name itself, as for the log.
inline constexpr int kResultFileAlternatives = 3;

// Writes bytes to fileName, or to the first of its numbered alternatives that no one holds open
// (FreeFileName, the log's rules), through "<chosen name>.tmp". Empty when written; else a text
// for the log saying what failed, and no file of the chosen name was changed.
std::u16string WriteResultFile(const std::u16string& fileName, const std::string& bytes);
