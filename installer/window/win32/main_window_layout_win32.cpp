/*
 * Sizes and places the main window and its controls. Layout walks the form layout table and moves
 * each control to the rectangle computed from the client size, the panel width and a DPI scale.
 * When it reaches the left panel, it places the panel's children and fits both list views into the
 * page control's display area. The splitter's window procedure passes mouse messages to
 * OnSplitterMouse, which drags the panel width through SetPanelWidth. Other methods set the
 * minimum tracking size, the start-up client size and a fill of the work area.
 */
#include "installer/window/win32/main_window_layout_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <stdexcept>

#include "installer/window/win32/main_window_win32.h"
#include "installer/window/win32/message_loop_win32.h"

namespace {

// Climbs from window through its parents to the first window of the form's class, whose user data
// holds the form pointer. Returns null when no ancestor matches.
TfrmGUI* FormOf(HWND window) {
  while (window) {
    wchar_t name[32];
    if (GetClassNameW(window, name, 32) && lstrcmpW(name, TfrmGUI::kClassName) == 0) {
      return reinterpret_cast<TfrmGUI*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    window = GetParent(window);
  }
  return nullptr;
}

// The window of a control of the layout table.
HWND ControlOf(const TfrmGUI& form, FormControl control) {
  switch (control) {
    case FormControl::LeftPanel: return form.LeftPanel;
    case FormControl::Splitter: return form.Splitter;
    case FormControl::Log: return form.Log;
    case FormControl::PageTabs: return form.PageTabs;
    case FormControl::chk_all: return form.chk_all;
    case FormControl::btnInstall: return form.btnInstall;
    case FormControl::btnPause: return form.btnPause;
    case FormControl::MeasureLabel: return form.MeasureLabel;
  }
  // Any value not listed gives null.
  return nullptr;
}

}  // namespace

// Moves window, keeping its size, to the middle of the work area of the monitor that flag picks.
void CenterOnWorkArea(HWND window, DWORD flag) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(window, flag), &monitor)) return;
  RECT r;
  GetWindowRect(window, &r);
  const RECT& work = monitor.rcWork;
  // For example, a work area from 0 to 1920 and a window 800 wide give a left edge of 560.
  SetWindowPos(window, nullptr, work.left + ((work.right - work.left) - (r.right - r.left)) / 2,
               work.top + ((work.bottom - work.top) - (r.bottom - r.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int ScaleDesign(HWND window, int designPixels) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // GetDpiForWindow is looked up by name once. When it is absent or returns 0, the screen's
  // LOGPIXELSY is used, and 96 when no screen DC is available.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  int dpi = 0;
  if (getDpiForWindow && window) dpi = static_cast<int>(getDpiForWindow(window));
  if (dpi <= 0) {
    HDC dc = GetDC(nullptr);
    dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
  }
  // MulDiv rounds: 25 design pixels at 120 DPI give 31.25, which becomes 31.
  return MulDiv(designPixels, dpi, 96);
}

LRESULT CALLBACK TfrmGUI::SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // Exceptions are reported here so that none leaves the window procedure. These messages
      // return 0 even when no form is found.
      if (TfrmGUI* form = FormOf(window)) {
        try {
          form->OnSplitterMouse(message, GET_X_LPARAM(lParam));
        } catch (const std::exception& error) {
          ReportException(error);
        }
      }
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// ---- Layout ----

// The controls in the order of the layout table, each as its row places it; the views fill the
// page control's display area as soon as the page control has its place.
void TfrmGUI::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  const DesignScale s = [this](int designPixels) { return ScaleDesign(window_, designPixels); };
  const FormSize size{client.right, client.bottom, panelWidth_};
  auto move = [this](FormControl control, const PixelRect& r) {
    MoveWindow(ControlOf(*this, control), r.X, r.Y, r.Width, r.Height, TRUE);
  };
  for (const DesignRect& row : kFormLayout) {
    move(row.Control, PlaceInForm(row, size, s));
    if (row.Control != FormControl::LeftPanel) continue;
    for (const DesignRect& child : kPanelLayout) {
      move(child.Control, PlaceInPanel(child, size, s));
      if (child.Control != FormControl::PageTabs) continue;
      RECT page;
      // The display area is the tab control's client rectangle minus its tabs; both views get the
      // same rectangle.
      GetClientRect(PageTabs, &page);
      TabCtrl_AdjustRect(PageTabs, FALSE, &page);
      for (HWND view : {InstallList, InstallListDetail}) {
        MoveWindow(view, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
      }
    }
  }
}

void TfrmGUI::OnSize() {
  // LeftPanel is null until the controls exist, and WM_SIZE can arrive before that.
  if (LeftPanel) Layout();
}

void TfrmGUI::SetPanelWidth(int width) {
  RECT client;
  GetClientRect(window_, &client);
  width = ClampPanelWidth(width, client.right, [this](int designPixels) { return ScaleDesign(window_, designPixels); });
  // An unchanged width after clamping skips the layout, so mouse moves at a limit do no work.
  if (width == panelWidth_) return;
  panelWidth_ = width;
  Layout();
}

void TfrmGUI::OnSplitterMouse(UINT message, int x) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // splitterGrab_ is the x position, in splitter coordinates, where the button went down; -1
      // means no drag is in progress.
      splitterGrab_ = x;
      SetCapture(Splitter);
      break;
    case WM_MOUSEMOVE:
      // The splitter moves with the panel, so the grab point stays under the cursor. For example,
      // grabbed at 2 and moved to 12, the panel grows by 10 pixels.
      if (splitterGrab_ >= 0) SetPanelWidth(panelWidth_ + x - splitterGrab_);
      break;
    case WM_LBUTTONUP:
      if (splitterGrab_ >= 0) ReleaseCapture();
      splitterGrab_ = -1;
      break;
    // When capture is taken away, the drag ends without calling ReleaseCapture.
    case WM_CAPTURECHANGED: splitterGrab_ = -1; break;
  }
}

void TfrmGUI::OnGetMinMaxInfo(MINMAXINFO& info) {
  // The minimum client width is the panel minimum plus the splitter plus the log minimum, scaled.
  // AdjustWindowRectEx turns the client size into a window size.
  RECT frame{0, 0, ScaleDesign(window_, kPanelMinWidth + kSplitterWidth + kLogMinWidth),
             ScaleDesign(window_, kMinClientHeight)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  info.ptMinTrackSize.x = frame.right - frame.left;
  info.ptMinTrackSize.y = frame.bottom - frame.top;
}

// ---- Sizes that start-up sets ----

void TfrmGUI::SetClientSize(int width, int height) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
  RECT client;
  GetClientRect(window_, &client);
  auto apply = [&](int w, int h) {
    RECT frame{0, 0, w, h};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The height is set first, keeping the current width. The client rectangle is then read again,
  // so the width step keeps the height that was actually reached.
  apply(client.right, ScaleDesign(window_, height));
  GetClientRect(window_, &client);
  apply(ScaleDesign(window_, width), client.bottom);
}

void TfrmGUI::FillWorkArea() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // Without monitor information the window is left as it is.
  if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& work = monitor.rcWork;
  SetWindowPos(window_, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}
