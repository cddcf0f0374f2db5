// The run's progress on the main window's taskbar button (ITaskbarList3, Windows 7 and later):
// green while the rows succeed, red once one has failed. The taskbar object is created at run
// time; where the system has none (Windows XP and Vista), nothing is shown and nothing fails.
#pragma once

#include <windows.h>

#include "sysinfo/win32/unique_handle.h"

struct ITaskbarList3;

class TaskbarProgress {
public:
  // Creates the taskbar object for window.
  explicit TaskbarProgress(HWND window);
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // True when the system has the taskbar object.
  bool Available() const { return list_ != nullptr; }
  // done of total steps; failed: shown in the error colour.
  void Show(int done, int total, bool failed);

private:
  HWND window_;
  UniqueLibrary ole32_;
  bool comStarted_ = false;
  ITaskbarList3* list_ = nullptr;
};
