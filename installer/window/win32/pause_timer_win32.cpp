/*
 * Hosts the pause timer on a hidden message-only window. SetTimer and KillTimer drive system timer
 * 1 on that window. On each WM_TIMER, WindowProc finds the host through the window's user data and
 * calls the callback given to Attach. An exception from the callback is shown in a message box and
 * goes no further.
 */
#include "installer/window/win32/pause_timer_win32.h"

#include "installer/window/win32/message_loop_win32.h"
#include "sysinfo/errors.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
const wchar_t kClassName[] = L"KorvelPauseTimerWindow";

}  // namespace

WindowTimerHost::WindowTimerHost() {
  // The static initialiser registers the class once per process. A failed registration stays
  // failed, so every later host raises EOutOfResources.
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowTimerHost::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
  }();
  if (!registered) throw EOutOfResources(u"Timer Error");
  // A message-only window is never shown and receives only messages sent or posted to it and its
  // timers.
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) throw EOutOfResources(u"Timer Error");
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowTimerHost::~WindowTimerHost() {
  ::KillTimer(window_, kTimerId);
  // Clearing the user data before DestroyWindow leaves any later message without a host.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void WindowTimerHost::KillTimer() { ::KillTimer(window_, kTimerId); }

bool WindowTimerHost::SetTimer(std::uint32_t milliseconds) {
  // Setting timer 1 again on the same window replaces its interval rather than adding a second
  // timer.
  return ::SetTimer(window_, kTimerId, milliseconds, nullptr) != 0;
}

void WindowTimerHost::Attach(std::function<void()> expired) { expired_ = std::move(expired); }

LRESULT CALLBACK WindowTimerHost::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto* host = reinterpret_cast<WindowTimerHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host && host->expired_) {
      try {
        host->expired_();
      } catch (const std::exception& error) {
        ReportException(error);
      }
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
