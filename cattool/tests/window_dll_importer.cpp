// Imports a window DLL's function statically, as Ferrundel once did: Ferrundel's import check
// must name it.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc > 1) CharLowerBuffW(argv[1], static_cast<DWORD>(lstrlenW(argv[1])));
  return 0;
}
