// Text at the Win32 boundary: on Windows wchar_t and char16_t are both UTF-16 code units, so
// the core's strings pass to the system by reinterpreting the pointer.
//
// Most Win32 calls take a text zero-terminated and stop, without a word, at its first NUL. The
// core's texts may hold NULs (a package file can carry one in any attribute), so a list row, a
// caption, the log pane or a message box would show only what comes before it, and a file call
// would act on a shorter path than the one it was given. Hence two rules at this boundary: every
// text shown in a window passes through WindowText, and a path that HoldsNul names no file and
// never reaches the system.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline std::u16string U(const wchar_t* s, std::size_t n) { return std::u16string(reinterpret_cast<const char16_t*>(s), n); }
inline std::u16string U(const wchar_t* s) { return U(s, std::wcslen(s)); }

// The system's text for an error code, without trailing blanks, line breaks or full stop;
// "Systemfehler N" when the system has none.
std::u16string SystemErrorText(DWORD code);

// text as a window shows it: every NUL replaced by U+FFFD, the replacement character, so that
// the rest of the text stays and the place of the NUL is still seen.
inline std::u16string WindowText(std::u16string text) {
  std::replace(text.begin(), text.end(), u'\0', u'\uFFFD');
  return text;
}

// True when text holds a NUL; such a path names no file.
inline bool HoldsNul(const std::u16string& text) { return text.find(u'\0') != std::u16string::npos; }
