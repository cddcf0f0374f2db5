// The main window's countdown timer: made once at start, before the settings are read, and
// released at exit.
#pragma once

#include <memory>

#include "installer/window/run/pause_timer.h"

// A pause timer on a hidden window of the calling thread (pause_timer_win32.h); its ticks arrive
// through that thread's message loop.
std::unique_ptr<TPauseTimer> CreatePauseTimer();

// The countdown timer; raises std::logic_error outside InitCountdownTimer .. ReleaseCountdownTimer.
TPauseTimer& CountdownTimer();

// Creates CountdownTimer, disabled.
void InitCountdownTimer();
void ReleaseCountdownTimer();
