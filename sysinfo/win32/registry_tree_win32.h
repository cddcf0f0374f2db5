// Deleting a registry key's subkeys where the system offers no call for it: RegDeleteTreeW came
// with Windows Vista, and the 32-bit programs also start on XP.
#pragma once

#include <windows.h>

// Windows refuses to nest keys deeper than 512 levels; deeper trees are left alone.
constexpr int kMaxSubkeyDepth = 512;

// Deletes every subkey below key, deepest first (RegEnumKeyExW and RegDeleteKeyW), and leaves
// key itself and its values. Walks the tree with a list of open keys instead of recursing, and
// descends at most kMaxSubkeyDepth levels. A subkey that does not open or delete stays, with
// its ancestors, and the walk goes on with its siblings. True when nothing is left below key.
bool DeleteSubkeysBottomUp(HKEY key);
