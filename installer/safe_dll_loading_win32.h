// The program's first act: DLLs loaded by name come from the system directory only, never from
// the program's folder (where a download folder may hold a planted version.dll) or the current
// directory.
#pragma once

// Restricts the default DLL search to the system directory where the system knows how
// (SetDefaultDllDirectories, looked up at run time), removes the current directory from the
// legacy search order and switches on the safe search mode. Silent where a call is missing.
void RestrictDllSearch();

// Binds, by their system paths, the DLLs the window and the run need and those that the window
// DLLs load lazily in turn, and keeps them loaded until ReleaseRunLibraries. Runs before
// file-system redirection goes off: a 32-bit process on 64-bit Windows cannot load a DLL while
// redirection is off, as its system directory then names the 64-bit one. A DLL that this Windows
// lacks is skipped.
void BindRunLibraries();
void ReleaseRunLibraries();
