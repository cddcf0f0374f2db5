// The main window as the installation run sees it (RunWindow, installer/window/run/install_run.h):
// the rows of the detail list, the left panel that the run disables, the countdown it stops, the
// message boxes it shows over the window, text measured in the window's font, the progress on
// the taskbar button, and what it waits for in the caption. Made of the window's parts for one run by TfrmGUI::btnInstallClick.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "installer/window/model/list_model.h"
#include "installer/window/run/install_run.h"
#include "installer/window/run/pause_timer.h"
#include "installer/window/win32/taskbar_progress_win32.h"

// What the run is given of the main window.
struct MainWindowParts {
  HWND Window = nullptr;
  HWND LeftPanel = nullptr;     // disabled with everything in it when the run starts
  HWND MeasureLabel = nullptr;  // the invisible label whose device context measures text
  HFONT Font = nullptr;         // the window's font, in which the log shows the names
  const ListModel* Detail = nullptr;
  TPauseTimer* Countdown = nullptr;
  bool RebootWhenFinish = false;
  // Made for the first step; owned by the window, which keeps it as long as it exists.
  std::unique_ptr<TaskbarProgress>* Taskbar = nullptr;
};

class MainWindowRun final : public RunWindow {
public:
  explicit MainWindowRun(const MainWindowParts& parts) : parts_(parts) {}

  int RowCount() override;
  RunRow Row(int index) override;
  std::u16string GroupHeader(int group) override;
  void DisableControls() override;
  void StopCountdown() override;
  void BringToFront() override;
  void ShowCommandLine(const std::u16string& text) override;
  void ShowError(const std::u16string& caption, const std::u16string& text) override;
  int MeasureText(const std::u16string& text) override;
  bool RebootWhenFinish() override { return parts_.RebootWhenFinish; }
  void ShowProgress(int done, int total, bool failed) override;
  // Behind the window's caption, " - " and the text; the caption alone again for an empty text.
  void ShowWaiting(const std::u16string& text) override;

private:
  MainWindowParts parts_;
  std::u16string caption_;  // the window's caption before the first wait
};
