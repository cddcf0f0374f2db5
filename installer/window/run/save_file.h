// The log file writer: a text saved in one of three encodings, stamped with a given time,
// never over a file that another program holds open and never on a CD or an unknown drive.
// Portable: the drive, the directories and the file are the seam's (platform.h).
#pragma once

#include <cstdint>
#include <string>

// Takes the current UTC time (Platform::UtcFileTime), converts text to the ANSI code page
// (characters it cannot hold become its default character) and writes it with WriteTextFile.
bool SaveTextFile(const std::u16string& fileName, const std::u16string& text, int alternatives, std::uint8_t encoding);

// The name a file meant for fileName is written to: fileName itself or the first of its numbered
// alternatives (CandidateFileName in save_file_rules.h, numbers up to alternatives-1) that no
// one holds open (Platform::FileInUse: held open by another program, or a folder of that name).
// The directory is created first. Empty, touching nothing, for an empty name, a name that holds
// a NUL, a refused drive (unknown, no root, CD) or when every candidate is in use.
std::u16string FreeFileName(const std::u16string& fileName, int alternatives);

// Writes ansiText to the file FreeFileName chooses, in an encoding:
// 0 the ANSI bytes, 1 UTF-8 with its byte-order mark, 2 UTF-16LE with its byte-order mark.
// The file's creation, access and write times become fileTime. True when the text itself was
// written. False, touching nothing, for an empty text or when FreeFileName chooses no name. An
// unknown encoding leaves an empty, stamped file and false. Raises EFCreateError when the
// chosen file cannot be created.
bool WriteTextFile(const std::u16string& fileName, const std::string& ansiText, std::uint64_t fileTime,
                   int alternatives, std::uint8_t encoding);
