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
//
// A "registry" check reads a key (path "HKLM\Software\Vendor": root short or spelled out, any
// case; sysinfo/registry_key_path.h) in the native view of the machine, or the view its "view"
// names ("32" or "64"; any other value makes it false). "exist" and "notexist" ask for the key, or
// for the value "name" when the check has a name attribute; "is" compares the value's text without
// regard to case; an operator compares its text (a number as decimal text) as a version, as above.
// A missing key or value compares as 0.0.0.0 with an empty text, as a missing file does, so "<"
// holds for it; "is" never does. Without a name, "is" and the operators read the key's default
// value. Key and name are taken as written: no environment variable is expanded in them.
// An "msi" check asks whether the Windows Installer product whose code "path" gives ("{GUID}") is
// installed for the machine or the current user ("exist", "notexist"), or compares its version
// with "value"; a product that is not installed compares as 0.0.0.0. A path that is no product
// code makes the check false.
#pragma once

#include <string>

class TXMLNode;

// True when the check element holds. False for no node, for a node not named "check" (any
// case), for an unknown "type" or "condition", and for a check whose evaluation fails (an "md5"
// check on a file that cannot be read); in debug mode such a failure is shown in a debug box.
// "os", file-version, "registry" and "msi" checks show what they compared in a debug box when
// their "debug" attribute is not "0" or RunOptions.DebugMode is on (ShowDebugBox,
// installer/window/run/message_box.h).
//
// With why, a check that does not hold says there what was compared, in English, for a planning
// report: "os 6.1.7601.17514 >= 6.2 is false", "file C:\x.dll does not exist",
// "registry HKLM\Software\Vendor\Version 1.2 >= 2.0 is false", "msi {GUID} is not installed".
bool EvaluateCheck(TXMLNode* node, std::u16string* why = nullptr);
