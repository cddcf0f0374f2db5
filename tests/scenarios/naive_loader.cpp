// Loads each DLL named on its command line with the ordinary search order, program folder first:
// the control that shows a DLL planted there would be found by a program that does not guard
// against it. Exits with the number of names that could not be loaded.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    if (!LoadLibraryW(argv[i])) ++failed;
  }
  return failed;
}
