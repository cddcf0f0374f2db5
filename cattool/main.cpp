// Ferrundel: adds a security catalog to the Windows catalog database, removes one from it,
// or tells whether a file is digitally signed.
//   Ferrundel /add <catalog file> | /del <catalog file> | /verify <file>
#include <windows.h>

#include "cattool/command_line.h"
#include "cattool/ferrundel_cli.h"
#include "cattool/trust_library.h"

int wmain() {
  // Before anything can load a DLL: nothing from the program's folder or the current one.
  RestrictDllSearchToSystemDirectory();
  BindTrustLibrary();

  // The C runtime's own splitting differs on empty quote pairs, so the raw line is split here.
  std::vector<std::wstring> arguments = SplitCommandLine(GetCommandLineW());
  if (!arguments.empty()) arguments.erase(arguments.begin());
  // Each line is written as soon as it is due, so the banner is on the console before the
  // operation starts.
  RunFerrundel(arguments, SystemCatalogOperations(), ConsoleWriter(GetACP()));

  ReleaseTrustLibrary();
  return 0;
}
