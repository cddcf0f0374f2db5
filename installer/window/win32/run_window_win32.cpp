/*
 * MainWindowRun answers the installation run from the window parts it was given. Rows and group
 * headers come from the Detail list model, controls and the countdown are switched off, and
 * message boxes are shown over the main window. The taskbar progress object is created on the
 * first ShowProgress call and kept by the window. ShowWaiting reads the window's caption once,
 * while caption_ is still empty, and builds every later caption on that text.
 */
#include "installer/window/win32/run_window_win32.h"

#include "installer/window/run/message_box.h"
#include "installer/window/run/run_rows.h"
#include "installer/window/win32/controls_win32.h"
#include "sysinfo/win32/win32_text.h"

int MainWindowRun::RowCount() { return parts_.Detail->Count(); }

RunRow MainWindowRun::Row(int index) { return RunRowOf(parts_.Detail->Row(index)); }

std::u16string MainWindowRun::GroupHeader(int group) { return RunGroupHeader(*parts_.Detail, group); }

void MainWindowRun::DisableControls() { SetControlsEnabled(parts_.LeftPanel, false); }

void MainWindowRun::StopCountdown() {
  // Countdown may be null, and then there is nothing to stop.
  if (parts_.Countdown) parts_.Countdown->SetEnabled(false);
}

void MainWindowRun::BringToFront() {
  SetWindowPos(parts_.Window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(parts_.Window);
}

void MainWindowRun::ShowCommandLine(const std::u16string& text) {
  ShowDebugBox(text, reinterpret_cast<WindowRef>(parts_.Window));
}

void MainWindowRun::ShowError(const std::u16string& caption, const std::u16string& text) {
  ShowMessageBox(caption, text, MessageIcon::Error, reinterpret_cast<WindowRef>(parts_.Window));
}

void MainWindowRun::ShowProgress(int done, int total, bool failed) {
  // Taskbar points at the window's own unique_ptr, so the object made here is made only once and
  // outlives this MainWindowRun; Taskbar itself must not be null.
  std::unique_ptr<TaskbarProgress>& taskbar = *parts_.Taskbar;
  if (!taskbar) taskbar = std::make_unique<TaskbarProgress>(parts_.Window);
  taskbar->Show(done, total, failed);
}

void MainWindowRun::ShowWaiting(const std::u16string& text) {
  if (caption_.empty()) {
    // One extra character leaves room for the NUL that GetWindowTextW writes. The string is then
    // cut to the count it returns: a 10-character caption gives a buffer of 11 and a length of 10.
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(parts_.Window)) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(parts_.Window, caption.data(), static_cast<int>(caption.size()))));
    caption_ = U(caption.c_str(), caption.size());
  }
  // For the caption "Setup" and the text "waiting" the window shows "Setup - waiting".
  const std::u16string shown = text.empty() ? caption_ : caption_ + u" - " + text;
  SetWindowTextW(parts_.Window, W(WindowText(shown)));
}

// Measured as the log pane will show it.
int MainWindowRun::MeasureText(const std::u16string& text) {
  const std::u16string shown = WindowText(text);
  HDC dc = GetDC(parts_.MeasureLabel);
  // Without a device context the width is 0.
  if (!dc) return 0;
  // The window's font is selected only for the measurement, and the previous object is put back
  // before the context is released.
  HGDIOBJ old = SelectObject(dc, parts_.Font);
  SIZE size{};
  GetTextExtentPoint32W(dc, W(shown), static_cast<int>(shown.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(parts_.MeasureLabel, dc);
  return size.cx;
}
