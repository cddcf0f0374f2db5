/*
 * Keeps the main window's countdown timer in a file-level pointer. InitCountdownTimer creates it
 * disabled, CountdownTimer hands it out or throws while it is absent, and ReleaseCountdownTimer
 * destroys it.
 */
#include "installer/window/win32/countdown_timer_win32.h"

#include <memory>
#include <stdexcept>

#include "installer/window/win32/pause_timer_win32.h"

namespace {
// Null before InitCountdownTimer and after ReleaseCountdownTimer.
std::unique_ptr<TPauseTimer> countdown;
}

std::unique_ptr<TPauseTimer> CreatePauseTimer() { return std::make_unique<TPauseTimer>(std::make_unique<WindowTimerHost>()); }

TPauseTimer& CountdownTimer() {
  if (!countdown) throw std::logic_error("CountdownTimer used outside the window module's lifetime");
  return *countdown;
}

void InitCountdownTimer() {
  countdown = CreatePauseTimer();
  countdown->SetEnabled(false);
}

void ReleaseCountdownTimer() { countdown.reset(); }
