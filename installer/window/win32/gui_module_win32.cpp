/*
 * Holds the main window's countdown timer for the module's lifetime. InitGuiModule creates it
 * disabled, CountdownTimer returns it or throws std::logic_error while it is absent, and
 * FinalizeGuiModule releases it.
 */
#include "installer/window/win32/gui_module_win32.h"

#include <memory>
#include <stdexcept>

#include "installer/window/win32/pause_timer_win32.h"

namespace {
std::unique_ptr<TPauseTimer> countdown;
}

TPauseTimer& CountdownTimer() {
  if (!countdown) throw std::logic_error("CountdownTimer used outside the window module's lifetime");
  return *countdown;
}

void InitGuiModule() {
  countdown = CreatePauseTimer();
  countdown->SetEnabled(false);
}

void FinalizeGuiModule() { countdown.reset(); }
