// Enabling and disabling whole trees of controls.
#pragma once

#include <windows.h>

// Gives control and every window below it the enabled state, children before their parents.
// With a class filter only windows of that class match: the class name compared without regard
// to case, or a class derived from it (one that the system reports as based on it, or that
// shares its window procedure, as a superclassed skinned control does). Windows of other
// classes keep their state but their children are still visited. Nothing happens for no window.
void SetControlsEnabled(HWND control, bool enabled, const wchar_t* classFilter = nullptr);
