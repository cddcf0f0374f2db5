#include "sysinfo/win32/registry_tree_win32.h"

#include <string>
#include <vector>

bool DeleteSubkeysBottomUp(HKEY key) {
  struct Level {
    HKEY key;
    std::wstring name;  // the key's name in its parent; empty for the caller's key
    DWORD kept = 0;     // subkeys that stay: the enumeration goes on after them
  };
  std::vector<Level> levels;
  levels.push_back({key, std::wstring(), 0});
  bool complete = true;
  while (!levels.empty()) {
    Level& level = levels.back();
    // Key names have at most 255 characters. Deleting a subkey moves its successors down one
    // index, so the next one to visit always sits at the number of subkeys kept so far.
    wchar_t name[256];
    DWORD length = 256;
    const LONG found = RegEnumKeyExW(level.key, level.kept, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (found == ERROR_SUCCESS) {
      HKEY child = nullptr;
      if (levels.size() <= static_cast<std::size_t>(kMaxSubkeyDepth) &&
          RegOpenKeyExW(level.key, name, 0, KEY_ENUMERATE_SUB_KEYS, &child) == ERROR_SUCCESS) {
        levels.push_back({child, std::wstring(name, length), 0});
      } else {
        ++level.kept;
        complete = false;
      }
      continue;
    }
    // Every subkey of this level is gone or kept (or the enumeration failed, which a delete of
    // the level then reports): delete the level itself from its parent.
    if (found != ERROR_NO_MORE_ITEMS) complete = false;
    if (levels.size() == 1) break;  // the caller's key stays, and stays open
    const Level done = std::move(levels.back());
    levels.pop_back();
    RegCloseKey(done.key);
    if (RegDeleteKeyW(levels.back().key, done.name.c_str()) != ERROR_SUCCESS) {
      ++levels.back().kept;
      complete = false;
    }
  }
  return complete;
}
