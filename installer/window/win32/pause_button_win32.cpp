/*
 * Shows each countdown caption on the pause button, converted to the wide text SetWindowTextW
 * takes.
 */
#include "installer/window/win32/pause_button_win32.h"

#include "sysinfo/win32/win32_text.h"

void PauseButtonCountdown::SetPauseCaption(const std::u16string& caption) {
  SetWindowTextW(pauseButton_, W(WindowText(caption)));
}
