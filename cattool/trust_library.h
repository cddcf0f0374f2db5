// Ferrundel's binding of the system's trust services: once, for the whole process, from the
// system directory. The entry points, the libraries and the check itself are Korvel's and
// Ferrundel's alike (sysinfo/win32/trust_library_win32.h).
#pragma once

#include "sysinfo/win32/trust_library_win32.h"

// Restricts the DLL search of the whole process to the system directory, so that no DLL
// planted beside the program or in the current directory is ever loaded. Looked up at run
// time: loaders before Windows 8 (without the update that brought it) lack the function,
// and then nothing changes. Call it first thing in the program.
void RestrictDllSearchToSystemDirectory();

// The process-wide binding. BindTrustLibrary loads the trust libraries from the system directory
// (TrustLibrary: wintrust.dll, crypt32.dll and what they load late, so that no search for those
// can reach the program's folder later) and binds their entry points, all unbound when they
// cannot be loaded; ReleaseTrustLibrary unbinds the entry points and frees the libraries. Both
// may be called more than once.
void BindTrustLibrary();
void ReleaseTrustLibrary();

// The entry points bound by BindTrustLibrary; all unbound before it and after the release.
const TrustEntryPoints& BoundTrustEntryPoints();
