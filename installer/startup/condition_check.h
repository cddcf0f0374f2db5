// The "check" elements of a package description: is a package, or one of its commands, needed
// on this machine? Evaluated in condition_check.cpp, one function per type.
//
// How a file version check compares: the file's version text is the greater of its resource's
// ProductVersion and FileVersion (FileVersionText, sysinfo/file_version.h). Both it and the
// check's value are parsed into four numbers and written as sixteen hexadecimal digits
// (TVersion::Parse and ToHex, sysinfo/version.h), which the condition (<, <=, =, >=, >)
// compares as texts. A file whose version is exactly 0.0.0.0 fails every comparison; a missing
// file, or one without a version, compares as 0.0.0.0 with an empty text, below any version.
// An "os" check compares the Windows version the same way.
#pragma once

#include <string>

class TXMLNode;

// True when the check element holds. False for no node, for a node not named "check" (any
// case), for an unknown "type" or "condition", and for a check whose evaluation fails (an "md5"
// check on a file that cannot be read); in debug mode such a failure is shown in a debug box.
// "os" and file-version checks show what they compared in a debug box when their "debug"
// attribute is not "0" or RunOptions.DebugMode is on (ShowDebugBox,
// installer/window/run/message_box.h).
//
// With why, a check that does not hold says there what was compared, in English, for a planning
// report: "os 6.1.7601.17514 >= 6.2 is false", "file C:\x.dll does not exist".
bool EvaluateCheck(TXMLNode* node, std::u16string* why = nullptr);
