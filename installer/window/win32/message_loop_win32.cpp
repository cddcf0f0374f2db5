/*
 * Runs the main thread's message steps: one message, or a sleep while the queue is empty, or every
 * waiting message without sleeping. Both go through Dispatch, which turns WM_QUIT into the
 * terminating mark.
 */
#include "installer/window/win32/message_loop_win32.h"

#include <windows.h>

#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

namespace {

// Hands one message to its window; WM_QUIT instead marks the application as ending.
void Dispatch(const MSG& message) {
  // WM_QUIT belongs to no window; it is consumed here, never dispatched.
  if (message.message == WM_QUIT) {
    Platform::Current().MarkApplicationTerminating();
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

void HandleMessage() {
  MSG message;
  if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    Dispatch(message);
  } else {
    WaitMessage();
  }
}

void HandleWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
}

void ReportException(const std::exception& error) {
  Platform::Current().ShowMessage(0, MessageOf(error), u"Fehler", MB_OK | MB_ICONERROR);
}
