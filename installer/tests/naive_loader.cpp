// Loads each DLL named on its command line by name, with the ordinary search order (program
// folder first): the control case that shows a planted DLL would be found by a program that does
// not guard against it. Ends with the number of names it could not load.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    if (!LoadLibraryW(argv[i])) ++failed;
  }
  return failed;
}
