// The countdown as the main window shows it (CountdownWindow, installer/window/run/countdown.h):
// the seconds on the pause button, and the install button's action once they are used up.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "installer/window/run/countdown.h"

class PauseButtonCountdown final : public CountdownWindow {
public:
  PauseButtonCountdown(HWND pauseButton, std::function<void()> install)
      : pauseButton_(pauseButton), install_(std::move(install)) {}

  void SetPauseCaption(const std::u16string& caption) override;
  void InstallClick() override { install_(); }

private:
  HWND pauseButton_;
  std::function<void()> install_;
};
