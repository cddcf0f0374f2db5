// The main window's layout on the screen: design pixels scaled to the resolution of the window's
// screen, and the window centred on its monitor's work area. The controls' design rectangles and
// their arithmetic are in main_window_layout.h; TfrmGUI's layout, splitter and sizing members
// are in main_window_layout_win32.cpp.
#pragma once

#include <windows.h>

#include "installer/window/layout/main_window_layout.h"

// Design pixels (96 dpi) in the resolution of window's screen.
int ScaleDesign(HWND window, int designPixels);

// Moves window, keeping its size, to the middle of the work area of the monitor that flag picks.
void CenterOnWorkArea(HWND window, DWORD flag);
