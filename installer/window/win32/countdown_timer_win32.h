// The main window's countdown timer: made once at start, before the settings are read, and
// released at exit.
#pragma once

#include "installer/window/run/pause_timer.h"

// The countdown timer; raises std::logic_error outside InitCountdownTimer .. ReleaseCountdownTimer.
TPauseTimer& CountdownTimer();

// Creates CountdownTimer, disabled.
void InitCountdownTimer();
void ReleaseCountdownTimer();
