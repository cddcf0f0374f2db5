// Writing the result file so that a reader never sees half of it: the bytes go to a temporary
// file beside the chosen name, which then takes the name in one step.
#pragma once

#include <string>

// How many numbered alternatives are tried after the name itself, as for the log.
inline constexpr int kResultFileAlternatives = 3;

// Writes bytes to fileName, or to the first of its numbered alternatives that no one holds open
// (FreeFileName, the log's rules), through "<chosen name>.tmp". Empty when written; else a text
// for the log saying what failed, and no file of the chosen name was changed.
std::u16string WriteResultFile(const std::u16string& fileName, const std::string& bytes);
