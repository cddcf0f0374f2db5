/*
 * Builds the load screen for the main window, holds the window's list views and runs StartUp on
 * the load screen with the countdown's seconds, or with 30 when the services give no seconds.
 */
#include "installer/startup/win32/start_up_win32.h"

#include <cstdint>

#include "installer/startup/start_up.h"

void RunLoadScreen(TfrmGUI& form, const LoadScreenServices& services) {
  TfrmLoad load(form, services);
  form.HoldListViews();
  std::int16_t fallbackSeconds = 30;
  StartUp(form.Lists, load, services.Options, services.CountdownSeconds ? *services.CountdownSeconds : fallbackSeconds);
}
