// The name a file is written to: the rule the log file and the result file share. A file goes
// to the name it is meant for or, when another program holds that open or a folder has taken
// it (any user may create folders in C:\), to "name(0).ext", "name(1).ext" and on; never to a
// CD or to a drive of unknown type. Portable: the drives, directories and files are the
// seam's (platform.h).
#pragma once

#include <cstdint>
#include <string>

// The name a file meant for fileName is written to: fileName itself or the first of its numbered
// alternatives (CandidateFileName, numbers up to alternatives-1) that no one holds open
// (Platform::FileInUse: held open by another program, or a folder of that name). Missing
// directories are created first, outermost first. Empty, touching nothing, for an empty name, a
// name that holds a NUL, a refused drive (unknown, no root, CD) or when every candidate is in use.
std::u16string FreeFileName(const std::u16string& fileName, int alternatives);

// The directory of fileName with its trailing backslash ("C:\" for a file in a drive's root).
// A name without a directory part lies in currentDirectory; a relative directory part is taken
// below currentDirectory as well. currentDirectory may lack its trailing backslash.
std::u16string DirectoryOfFile(const std::u16string& fileName, const std::u16string& currentDirectory);

// The drive root whose type decides whether directory may be written: its first letter, ":"
// and "\". Empty for directories that start with a backslash (UNC and rooted paths), which
// are not checked.
std::u16string DriveRootOf(const std::u16string& directory);

// True for the drive types that are written to: removable (2), fixed (3), network (4) and RAM
// disk (6). Unknown (0), no root directory (1), CD (5) and anything above 6 are refused.
bool IsWritableDriveType(std::uint32_t driveType);

// The names tried, in order: fileName itself (number -1), then base "(0)" ext, base "(1)" ext
// and so on, where ext is the extension of the last component with its dot (empty when it has
// none) and base the name without it. Allowed n alternatives, the numbers -1 to n-1 are tried:
// none at all for a negative n.
std::u16string CandidateFileName(const std::u16string& fileName, int number);
