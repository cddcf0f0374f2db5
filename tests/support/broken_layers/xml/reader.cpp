// A portable layer that includes a Windows header and a file that does not exist.
#include <windows.h>
#include "xml/missing.h"
