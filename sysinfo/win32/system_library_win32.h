// How the programs load a system DLL (by its full path in the system directory, never from their
// own folder) and switch WOW64 file-system redirection off. Both meet here because they must not
// overlap: with redirection off, a 32-bit process on 64-bit Windows would look for its DLLs in the
// native (64-bit) system directory. Which DLLs Korvel binds, and when:
// installer/safe_dll_loading_win32.h. The trust check's libraries, which Korvel binds at its
// first signature check and Ferrundel at its start: sysinfo/win32/trust_library_win32.h.
#pragma once

#include <functional>
#include <string>

#include "sysinfo/win32/unique_handle.h"

// The system directory (GetSystemDirectoryW), without a trailing backslash; empty when the system
// does not say. On the thread that has redirection off, in a 32-bit process on 64-bit Windows,
// the name means the native (64-bit) folder.
std::wstring SystemDirectory();

// Loads a DLL of the system directory by name, never from the program's folder or the current
// directory: LOAD_LIBRARY_SEARCH_SYSTEM32 where the loader knows it, else the full path of the
// system directory. A name that the process's activation context redirects (the common controls
// 6 of the program's manifest) is loaded by name, so that the loader takes the side-by-side
// assembly's file. On the thread that has redirection off, a module already loaded is only
// referenced again; anything else is loaded with redirection switched on around the load, and a
// debugger is told ("Korvel: late load of NAME"), since the program binds what it needs first.
UniqueLibrary LoadSystemLibrary(const wchar_t* name);

// Switches redirection off for the calling thread for the rest of the process
// (Wow64DisableWow64FsRedirection of the already loaded kernel32.dll, looked up at run time; the
// value it hands back is kept and never given back). False when the function is missing or the
// call is refused. A debugger is told ("Korvel: file-system redirection off").
bool SwitchRedirectionOff();

// Runs work with redirection switched on again when the calling thread has switched it off, and
// off again afterwards, also when work raises: for what loads DLLs on its own (a COM object's
// server). Elsewhere work just runs.
void WithRedirectionOn(const std::function<void()>& work);
