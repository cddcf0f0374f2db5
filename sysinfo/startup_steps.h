// The system's start-up and exit steps. The program entry calls them itself, before it reads
// the settings file; nothing here runs from a static initialiser. InitLibraries keeps
// kernel32.dll loaded for the functions looked up at run time; InitAppStartPath (paths.h) finds
// the program's folder; InitOSInfo (os_info.h) identifies Windows and the user's language;
// InitRedirection switches WOW64 file-system redirection off for the calling (main) thread.
// Korvel binds its window's DLLs between the last two (installer/main.cpp). At exit:
// FinishOSInfo, then FinishLibraries. Redirection stays off, except around the creation of a
// COM object, which loads its server DLL (WithRedirectionOn in
// sysinfo/win32/system_library_win32.h).
#pragma once

#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"

void InitLibraries();
// Does nothing when kernel32.dll cannot be found or the system has no WOW64; start-up goes on.
void InitRedirection();
void FinishLibraries();

// All four start-up steps in their order, and the exit steps in theirs.
void InitSystemModules();
void FinishSystemModules();
