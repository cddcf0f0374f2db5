/*
 * Shows modal boxes through the platform; the icon's style bits are ORed with MB_OK, which is
 * zero, so the icon alone sets the style.
 */
#include "installer/window/run/message_box.h"

namespace {
constexpr std::uint32_t kOkButton = 0;  // MB_OK
}

void ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon, WindowRef owner) {
  Platform::Current().ShowMessage(owner, text, caption, static_cast<std::uint32_t>(icon) | kOkButton);
}

void ShowDebugBox(const std::u16string& text, WindowRef owner) {
  Platform::Current().ShowMessage(owner, text, u"Korvel", kOkButton);
}
