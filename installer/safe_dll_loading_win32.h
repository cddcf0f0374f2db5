// How Korvel keeps planted DLLs out: a DLL is loaded from the system directory only, never from
// the program's folder (where a download folder may hold a planted version.dll) or the current
// directory. In the order the program does it (kModules in installer/main.cpp):
//  1. RestrictDllSearch, wWinMain's first act, restricts the search for DLLs loaded by name.
//  2. kernel32.dll is held for the functions looked up at run time, the program's folder is found
//     and Windows identified (sysinfo/startup_steps.h).
//  3. BindRunLibraries loads, by their system paths, what the window and the run use and what the
//     system DLLs load lazily while the window lives, in this order: user32, gdi32, comctl32,
//     shell32, version, msftedit, riched20; uxtheme, dwmapi, msimg32, usp10, msctf, oleacc,
//     winmm; propsys, cryptbase; ole32, explorerframe; msi, for the msi checks, and what it uses
//     (kRunLibraries in the .cpp). A later load by name finds them loaded, also where Windows
//     cannot restrict the search (XP, Vista, 7 without KB2533623). The window's DLLs are
//     delay-loaded, and the delay-load helper takes each from LoadSystemLibrary
//     (sysinfo/win32/system_library_win32.h) too. msi.dll itself is looked up in the process,
//     which holds it from here on (sysinfo/win32/installed_products_win32.h).
//     Then the trust check's libraries, which Ferrundel binds too (kTrustLibraries in
//     sysinfo/win32/trust_library_win32.h): imagehlp (with the dbghelp it imports), rsaenh,
//     uxtheme, wintrust, crypt32. The check of an installer's signature (Win32Platform::
//     CheckSignature) then finds them loaded. They, and msi.dll with what it uses, take many
//     MB of address space; the 32-bit program is large-address-aware, so on 64-bit Windows it
//     has 4 GB rather than 2 for them and for large package trees.
//  4. WOW64 file-system redirection goes off (InitRedirection), after the binding: a 32-bit
//     process on 64-bit Windows cannot load a DLL while it is off. Only the taskbar's COM object
//     is created and called with it on for the moment (WithRedirectionOn,
//     installer/window/win32/taskbar_progress_win32.cpp), so that what its server loads on its
//     own comes from the system directory of the program's kind.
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
