// The system message boxes Korvel shows, each with one OK button: errors and the "nothing to
// install" notice (ShowMessageBox), and the boxes of /debug (ShowDebugBox).
#pragma once

#include <cstdint>
#include <string>

#include "sysinfo/platform.h"

// The icon of a box, as its MessageBoxW style bits.
enum class MessageIcon : std::uint32_t {
  Error = 0x10,        // MB_ICONERROR
  Information = 0x40,  // MB_ICONINFORMATION
};

// Shows a modal system message box with the icon and an OK button, owned by owner (0: none),
// through the platform, and returns when the user has closed it.
void ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon, WindowRef owner);

// The box that /debug and a check's debug attribute show: caption "Korvel", the text, an OK
// button and no icon (style 0), owned by owner (0: none).
void ShowDebugBox(const std::u16string& text, WindowRef owner = 0);
