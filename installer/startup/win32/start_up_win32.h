// The start-up on Windows: the main window's creation handler in the program. The sequence itself
// is StartUp (installer/startup/start_up.h); the load screen (load_screen_win32.h) is its host.
#pragma once

#include "installer/startup/win32/load_screen_win32.h"
#include "installer/window/win32/main_window_win32.h"

// Runs the start-up of the main window: creates the load screen, runs StartUp on it and destroys
// it again.
void RunLoadScreen(TfrmGUI& form, const LoadScreenServices& services);
