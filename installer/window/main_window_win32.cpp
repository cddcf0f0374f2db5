/*
 * Builds and runs the installer's Win32 main window: a left panel holding a tab control over two
 * list views, a check box and two buttons, then a draggable splitter and a rich-edit log to its
 * right. The constructor registers the window classes once and creates the window with `this` as
 * its creation parameter; WindowProc stores that pointer in the window's user data and hands every
 * message to Dispatch, whose WM_CREATE builds the controls and runs the environment's FormCreate.
 * Layout turns design pixels into device pixels through ScaleDesign and places everything around
 * panelWidth_, which only SetPanelWidth changes after creation, driven by splitter drags. The list
 * views are filled by ListViewMirror objects bound to Lists' models, and Lists reports state
 * changes back through OnControlChange. A termination requested while creating_ is set is carried
 * out only once FormCreate has returned.
 */
#include "main_window_win32.h"

#include <richedit.h>
#include <windowsx.h>

#include <stdexcept>

#include "controls_win32.h"
#include "errors.h"
#include "message_loop_win32.h"
#include "message_box.h"
#include "platform.h"
#include "system_library_win32.h"
#include "unique_handle.h"
#include "win32_text.h"

namespace {

// Moves window, keeping its size, to the middle of the work area of the monitor that flag picks.
void CenterOnWorkArea(HWND window, DWORD flag) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // GetMonitorInfoW needs cbSize set first; if the call fails the window stays where it is.
  if (!GetMonitorInfoW(MonitorFromWindow(window, flag), &monitor)) return;
  RECT r;
  GetWindowRect(window, &r);
  const RECT& work = monitor.rcWork;
  // Example: a work area from 0 to 1920 and a 520-pixel-wide window give x = (1920 - 520) / 2 =
  // 700. A window larger than the work area gets a position left of or above it.
  SetWindowPos(window, nullptr, work.left + ((work.right - work.left) - (r.right - r.left)) / 2,
               work.top + ((work.bottom - work.top) - (r.bottom - r.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Registered by the constructor; FormOf looks for TfrmGUI::kClassName, not these.
constexpr const wchar_t* kPanelClass = L"TsPanel";
constexpr const wchar_t* kSplitterClass = L"TsSplitter";
// Space the log pane keeps when the splitter is dragged to the right (design pixels).
constexpr int kLogMinWidth = 30;

// The rich edit's library, loaded once from the system directory and kept for the process.
const wchar_t* RichEditClass() {
  // Both are static so the library stays loaded for the whole process. className stays null after
  // a failed load, so the next call tries both libraries again after this one has thrown.
  static UniqueLibrary library;
  static const wchar_t* className = nullptr;
  if (!className) {
    // msftedit.dll is tried first, with riched20.dll and its class name as the fallback.
    if ((library = LoadSystemLibrary(L"msftedit.dll"))) className = MSFTEDIT_CLASS;
    else if ((library = LoadSystemLibrary(L"riched20.dll"))) className = RICHEDIT_CLASSW;
    else throw KorvelError(u"EOSError", u"Das Steuerelement für das Protokoll kann nicht geladen werden.");
  }
  return className;
}

HFONT MakeFont(HWND window, int points, BYTE charset) {
  HDC dc = GetDC(window);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(window, dc);
  // A negative height asks for that character height in pixels: 9 points at 96 dpi give -MulDiv(9,
  // 96, 72) = -12, and at 120 dpi -15. Without a DC the font is sized for 96 dpi.
  return CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
}

// Walks up the parent chain to the first window of the main class and returns the form stored in
// its user data. The result is null when no ancestor matches, or once the destructor has cleared
// the user data.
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

}  // namespace

int ScaleDesign(HWND window, int designPixels) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once, at run time; without GetDpiForWindow in user32 the pointer is null and the
  // screen's dpi is used instead.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  int dpi = 0;
  if (getDpiForWindow && window) dpi = static_cast<int>(getDpiForWindow(window));
  // Covers a missing function, a null window (as in the constructor) and a zero answer; the screen
  // DC decides, and 96 if even that fails.
  if (dpi <= 0) {
    HDC dc = GetDC(nullptr);
    dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
  }
  // MulDiv rounds to nearest: 8 design pixels at 120 dpi become 10, and 61 become 76.
  return MulDiv(designPixels, dpi, 96);
}

// ---- Creation and destruction ----

TfrmGUI::TfrmGUI(GuiEnvironment environment) : env_(std::move(environment)) {
  // The default ends the message loop by posting WM_QUIT.
  if (!env_.Terminate) env_.Terminate = [] { PostQuitMessage(0); };
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Static, so the common controls and all three classes are set up once per process, however many
  // forms are built; the results of RegisterClassExW are not checked.
  static bool registered = false;
  if (!registered) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = WindowProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // System colour brushes are given as the colour index plus one.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kClassName;
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&form);

    // Panel and splitter classes copy the form's class and replace only the procedure, name, icon
    // and, for the splitter, the cursor, so the splitter shows a left-right sizing cursor.
    WNDCLASSEXW panel = form;
    panel.lpfnWndProc = PanelProc;
    panel.lpszClassName = kPanelClass;
    panel.hIcon = nullptr;
    RegisterClassExW(&panel);

    WNDCLASSEXW splitter = panel;
    splitter.lpfnWndProc = SplitterProc;
    splitter.lpszClassName = kSplitterClass;
    splitter.hCursor = LoadCursorW(nullptr, IDC_SIZEWE);
    RegisterClassExW(&splitter);
    registered = true;
  }
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  // The client size comes from the design, scaled at the screen's dpi since no window exists yet;
  // AdjustWindowRectEx turns it into the outer size for these styles.
  RECT bounds{0, 0, ScaleDesign(nullptr, kDesignClientWidth), ScaleDesign(nullptr, kDesignClientHeight)};
  AdjustWindowRectEx(&bounds, style, FALSE, exStyle);
  // Passing `this` lets WindowProc attach the form on WM_NCCREATE, so WM_CREATE and the messages
  // after it already reach this object.
  window_ = CreateWindowExW(exStyle, kClassName, kDesignCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                            bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance, this);
  if (!window_) {
    // A throwing constructor runs no destructor, so fonts and subscriptions made in OnCreate are
    // released here.
    ReleaseResources();
    if (createError_) std::rethrow_exception(createError_);
    throw KorvelError(u"EOSError", u"Das Hauptfenster kann nicht erzeugt werden.");
  }
}

TfrmGUI::~TfrmGUI() {
  if (window_) {
    // Clearing the user data first sends the messages of DestroyWindow to DefWindowProcW and makes
    // FormOf return null, instead of reaching an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  ReleaseResources();
}

void TfrmGUI::ReleaseResources() noexcept {
  // Fields are reset to null and zero so a later call deletes no font a second time.
  Lists.UnsubscribeControls(controlsToken_);
  controlsToken_ = 0;
  mainMirror_.reset();
  detailMirror_.reset();
  if (font_) DeleteObject(font_);
  if (logFont_) DeleteObject(logFont_);
  font_ = logFont_ = nullptr;
}

LRESULT CALLBACK TfrmGUI::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE, or after the destructor cleared the user data, find
  // no form and get default handling.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TfrmGUI*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TfrmGUI*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return form->Dispatch(message, wParam, lParam);
  } catch (const std::exception& error) {
    // Nothing may unwind through the system's message dispatch.
    ReportException(error);
    return 0;
  }
}

LRESULT TfrmGUI::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // A window without its controls is of no use: its creation fails, and the constructor
      // raises the error that stopped it, as any start-up error is raised.
      try {
        OnCreate();
      } catch (...) {
        createError_ = std::current_exception();
        // Returning -1 makes CreateWindowExW fail and return null, which the constructor turns
        // into createError_.
        return -1;
      }
      return 0;
    // OnSize skips layout until the controls exist.
    case WM_SIZE: OnSize(); return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    // Handled here, so the default handling that would destroy the window never runs.
    case WM_CLOSE: OnClose(); return 0;
    default: return DefWindowProcW(window_, message, wParam, lParam);
  }
}

// The panel passes its children's notifications on to the window, where the handlers are.
LRESULT CALLBACK TfrmGUI::PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY || message == WM_COMMAND) {
    // The list views, tab control and buttons are the panel's children, so their notifications
    // arrive here; the main window's answer is passed back, which matters for header notifications
    // whose TRUE stops a resize.
    if (HWND parent = GetParent(window)) return SendMessageW(parent, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TfrmGUI::SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      // Coordinates arrive relative to the splitter; exceptions are reported and go no further.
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

void TfrmGUI::OnCreate() {
  // Fonts come first because each control made in CreateControls is given font_.
  font_ = MakeFont(window_, 9, DEFAULT_CHARSET);
  logFont_ = MakeFont(window_, 8, ANSI_CHARSET);
  // The panel starts at its design minimum width.
  panelWidth_ = ScaleDesign(window_, kPanelMinWidth);
  CreateControls();

  // Centred on the screen's work area, as designed.
  CenterOnWorkArea(window_, MONITOR_DEFAULTTOPRIMARY);
  // Needs the controls and panelWidth_ set above.
  Layout();
  // While this is set, RequestTermination only records the request; the single call to Terminate
  // below happens after FormCreate has returned.
  creating_ = true;
  try {
    if (env_.FormCreate) env_.FormCreate(*this);
  } catch (const std::exception& error) {
    // A start-up that failed half-way must not leave an invisible program behind.
    ReportException(error);
    // A failed start-up counts as a termination request.
    terminationRequested_ = true;
  }
  creating_ = false;
  if (terminationRequested_) env_.Terminate();
}

void TfrmGUI::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Controls start at zero size and get their places from Layout. The id travels in the menu
  // parameter, as child windows use it, and comes back in WM_COMMAND and WM_NOTIFY; a failed
  // control aborts WM_CREATE through the exception.
  auto make = [&](DWORD exStyle, const wchar_t* cls, const wchar_t* text, DWORD style, HWND parent, int id) {
    HWND control = CreateWindowExW(exStyle, cls, text, style | WS_CHILD, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!control) throw KorvelError(u"EOSError", u"Ein Steuerelement des Hauptfensters kann nicht erzeugt werden.");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  };

  LeftPanel = make(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_VISIBLE | WS_CLIPCHILDREN, window_, 0);
  sPageControl1 = make(0, WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, LeftPanel, kIdPageControl);
  // Tab 0 shows InstallList and tab 1 InstallListDetail, the indices ShowPage expects.
  const wchar_t* pages[] = {L"Installation", L"Detailliert"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(pages[i]);
    TabCtrl_InsertItem(sPageControl1, i, &item);
  }
  const DWORD listStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  InstallList = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", listStyle, LeftPanel, kIdInstallList);
  // The detail view starts hidden to match the first tab being selected.
  InstallListDetail = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", listStyle & ~WS_VISIBLE, LeftPanel, kIdInstallListDetail);
  chk_all = make(0, WC_BUTTONW, L"Alles", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, LeftPanel, kIdChkAll);
  Button_SetCheck(chk_all, BST_CHECKED);
  // Both buttons start disabled; OnControlChange enables them when Lists says so.
  btnInstall = make(0, WC_BUTTONW, L"Installieren", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, LeftPanel,
                    kIdBtnInstall);
  btnPause = make(0, WC_BUTTONW, L"Pause", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, LeftPanel, kIdBtnPause);
  // Never shown (no WS_VISIBLE); MeasureText only borrows its DC.
  Ghost = make(0, WC_STATICW, L"Ghost", SS_LEFT, LeftPanel, kIdGhost);
  // The splitter and the log are children of the main window, not of the panel.
  sSplitter1 = make(0, kSplitterClass, L"", WS_VISIBLE, window_, 0);
  Log = make(WS_EX_CLIENTEDGE, RichEditClass(), L"",
             WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL, window_,
             kIdLog);
  // Replaces the font_ that make gave the log with the 8-point log font.
  SendMessageW(Log, WM_SETFONT, reinterpret_cast<WPARAM>(logFont_), FALSE);
  // The tab control lies under the views it frames; chk_all sits on top of its tab row.
  SetWindowPos(sPageControl1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(chk_all, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // Each mirror ties one list view to its model, its column set and ScaleDesign.
  mainMirror_ = std::make_unique<ListViewMirror>(InstallList, Lists.InstallList, kMainViewColumns, ScaleDesign);
  detailMirror_ = std::make_unique<ListViewMirror>(InstallListDetail, Lists.InstallListDetail, kDetailViewColumns,
                                                   ScaleDesign);
  // The token is kept so ReleaseResources can unsubscribe.
  controlsToken_ = Lists.SubscribeControls([this](ControlChange change) { OnControlChange(change); });
}

// ---- Layout ----

void TfrmGUI::Layout() {
  RECT client;
  GetClientRect(window_, &client);
  // The main window's client rectangle starts at 0, 0, so its right and bottom are the width and
  // height.
  const int width = client.right, height = client.bottom;
  auto s = [this](int designPixels) { return ScaleDesign(window_, designPixels); };
  // Anchors: the page control keeps its distance to all four panel edges, the buttons to the
  // left and bottom edges; chk_all and Ghost stay where they were put.
  const int bottomGap = s(kDesignClientHeight) - s(380);
  const int panelWidth = panelWidth_;
  MoveWindow(LeftPanel, 0, 0, panelWidth, height, TRUE);
  // The page control keeps the design's right and bottom margins, worked out the same way from two
  // scaled positions.
  MoveWindow(sPageControl1, 0, 0, panelWidth - (s(kPanelMinWidth) - s(368)), height - (s(kDesignClientHeight) - s(365)),
             TRUE);
  RECT page;
  GetClientRect(sPageControl1, &page);
  // FALSE turns the tab control's client rectangle into its display area below the tabs; as the
  // tab control sits at 0, 0 of the panel, these are panel coordinates for the two views.
  TabCtrl_AdjustRect(sPageControl1, FALSE, &page);
  for (HWND view : {InstallList, InstallListDetail}) {
    MoveWindow(view, page.left, page.top, page.right - page.left, page.bottom - page.top, TRUE);
  }
  MoveWindow(chk_all, s(246), s(2), s(45), s(20), TRUE);
  MoveWindow(btnInstall, s(30), height - bottomGap, s(131), s(28), TRUE);
  MoveWindow(btnPause, s(198), height - bottomGap, s(131), s(28), TRUE);
  MoveWindow(Ghost, s(151), s(6), s(40), s(15), TRUE);
  // The splitter sits on the panel's right edge and the log starts right behind it.
  MoveWindow(sSplitter1, panelWidth, 0, s(kSplitterWidth), height, TRUE);
  const int logLeft = panelWidth + s(kSplitterWidth);
  // A window narrower than the panel and splitter gives the log zero width instead of a negative
  // one.
  MoveWindow(Log, logLeft, 0, width > logLeft ? width - logLeft : 0, height, TRUE);
}

void TfrmGUI::OnSize() {
  // WM_SIZE can arrive while the window is being created, before any control exists.
  if (LeftPanel) Layout();
}

void TfrmGUI::SetPanelWidth(int width) {
  RECT client;
  GetClientRect(window_, &client);
  // Example at 96 dpi with an 8-pixel splitter: a 980-pixel client allows 980 - 38 = 942.
  const int maxWidth = client.right - ScaleDesign(window_, kSplitterWidth + kLogMinWidth);
  const int minWidth = ScaleDesign(window_, kPanelMinWidth);
  if (width > maxWidth) width = maxWidth;
  // The minimum is applied last, so in a client too narrow for both it wins.
  if (width < minWidth) width = minWidth;
  // Mouse moves that don't change the width cause no relayout.
  if (width == panelWidth_) return;
  panelWidth_ = width;
  Layout();
}

void TfrmGUI::OnSplitterMouse(UINT message, int x) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // splitterGrab_ is -1 when idle and the grab offset inside the splitter while dragging.
      splitterGrab_ = x;
      SetCapture(sSplitter1);
      break;
    case WM_MOUSEMOVE:
      // The splitter moves with the panel, so the pointer ends up at the grab offset again:
      // grabbed at 3 and moved to 13, the panel grows by 10 and the next delta starts from 3.
      // While the width is clamped, the splitter stays put and the offset keeps growing.
      if (splitterGrab_ >= 0) SetPanelWidth(panelWidth_ + x - splitterGrab_);
      break;
    case WM_LBUTTONUP:
      if (splitterGrab_ >= 0) ReleaseCapture();
      splitterGrab_ = -1;
      break;
    // Losing the capture to anything else ends the drag as well.
    case WM_CAPTURECHANGED: splitterGrab_ = -1; break;
  }
}

void TfrmGUI::OnGetMinMaxInfo(MINMAXINFO& info) {
  // Room for the minimum panel, the splitter and the minimum log, and 200 design pixels of height,
  // turned into an outer size with the window's current styles.
  RECT frame{0, 0, ScaleDesign(window_, kPanelMinWidth + kSplitterWidth + kLogMinWidth), ScaleDesign(window_, 200)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  info.ptMinTrackSize.x = frame.right - frame.left;
  info.ptMinTrackSize.y = frame.bottom - frame.top;
}

void TfrmGUI::ShowPage(int page) {
  // A page index other than 0 or 1 hides both views.
  ShowWindow(InstallList, page == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(InstallListDetail, page == 1 ? SW_SHOW : SW_HIDE);
}

// ---- Notifications ----

LRESULT TfrmGUI::OnNotify(const NMHDR& header) {
  // Only notifications from the two list views reach a mirror.
  ListViewMirror* mirror = header.hwndFrom == InstallList         ? mainMirror_.get()
                           : header.hwndFrom == InstallListDetail ? detailMirror_.get()
                                                                  : nullptr;
  if (mirror) {
    if (header.code == LVN_ITEMCHANGED) mirror->OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(&header));
    else if (header.code == NM_CLICK) InstallListClick(header.hwndFrom);
    return 0;
  }
  if (header.hwndFrom == sPageControl1 && header.code == TCN_SELCHANGE) {
    ShowPage(TabCtrl_GetCurSel(sPageControl1));
    return 0;
  }
  // The sender is a list view's header, found through ListView_GetHeader; TRUE from the mirror
  // stops the column change.
  if (header.code == HDN_ITEMCHANGINGW) {
    for (ListViewMirror* view : {mainMirror_.get(), detailMirror_.get()}) {
      if (view && ListView_GetHeader(view->Handle()) == header.hwndFrom) {
        return view->OnColumnResizing(*reinterpret_cast<NMHEADERW*>(const_cast<NMHDR*>(&header))) ? TRUE : FALSE;
      }
    }
  }
  return 0;
}

void TfrmGUI::OnCommand(int id, int code) {
  // Only clicks are handled; other button notifications are ignored.
  if (code != BN_CLICKED) return;
  switch (id) {
    case kIdChkAll: chk_allClick(); break;
    case kIdBtnInstall: btnInstallClick(); break;
    case kIdBtnPause: btnPauseClick(); break;
  }
}

void TfrmGUI::OnClose() {
  // The window stays until the program ends: an installation run may still be using it.
  ShowWindow(window_, SW_HIDE);
  RequestTermination();
}

void TfrmGUI::OnControlChange(ControlChange change) {
  // Each change only names what changed; the current state is read back from Lists.
  switch (change) {
    case ControlChange::InstallEnabled: EnableWindow(btnInstall, Lists.InstallEnabled()); break;
    case ControlChange::PauseEnabled: EnableWindow(btnPause, Lists.PauseEnabled()); break;
    case ControlChange::StopCountdown: StopCountdown(); break;
    case ControlChange::CaptionsChanged:
      SetWindowTextW(chk_all, W(WindowText(Lists.ChkAllCaption())));
      SetWindowTextW(btnInstall, W(WindowText(Lists.InstallCaption())));
      SetWindowTextW(btnPause, W(WindowText(Lists.PauseCaption())));
      break;
  }
}

// ---- Handlers ----

void TfrmGUI::chk_allClick() { Lists.chk_allClick(Button_GetCheck(chk_all) == BST_CHECKED); }

void TfrmGUI::InstallListClick(HWND view) {
  const ListViewMirror* mirror = view == InstallList ? mainMirror_.get() : detailMirror_.get();
  // A click that yields text replaces the whole log with it.
  if (auto text = SelectionLists::InstallListClick(mirror->Model(), mirror->SelectedRow())) {
    SetWindowTextW(Log, W(WindowText(*text)));
  }
}

void TfrmGUI::btnInstallClick() {
  // Without a system to install on, the click does nothing.
  if (!env_.System) return;
  RunTexts texts;
  texts.Finished = Message(u"msg_fin", texts.Finished);
  texts.FailedPrefix = Message(u"msg_err_failed", texts.FailedPrefix);
  // The window is passed in two roles.
  RunInstallation(*this, *this, *env_.System, texts);
}

void TfrmGUI::btnPauseClick() {
  if (env_.Countdown) ::btnPauseClick(*env_.Countdown);
}

void TfrmGUI::TimerFinish() {
  // Runs only when both the countdown and its seconds are present.
  if (env_.Countdown && env_.CountdownSeconds) {
    ::TimerFinish(*env_.Countdown, *env_.CountdownSeconds, Message(u"msg_pause", u"Pause"), *this);
  }
}

std::u16string TfrmGUI::Message(const std::u16string& key, const std::u16string& fallback) const {
  // The fallback is used only when no MessageText function is set; with one, its answer is used
  // even if empty.
  return env_.MessageText ? env_.MessageText(key) : fallback;
}

// ---- Start-up ----

void TfrmGUI::DisableItemTooltips() {
  constexpr UINT kSetTooltips = 0x104A;  // LVM_SETTOOLTIPS
  // A null tooltip handle is sent to both views.
  SendMessageW(InstallList, kSetTooltips, 0, 0);
  SendMessageW(InstallListDetail, kSetTooltips, 0, 0);
}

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
  // The height is set first with the current width; the client height actually obtained is then
  // read back so setting the width keeps it.
  apply(client.right, ScaleDesign(window_, height));
  GetClientRect(window_, &client);
  apply(ScaleDesign(window_, width), client.bottom);
}

void TfrmGUI::FillWorkArea() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // Fills the work area of the nearest monitor; nothing changes if its info can't be read.
  if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& work = monitor.rcWork;
  SetWindowPos(window_, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmGUI::SetCaption(const std::u16string& caption) { SetWindowTextW(window_, W(WindowText(caption))); }

void TfrmGUI::ShowForm() {
  // Centres on the nearest monitor, where OnCreate used the primary one.
  CenterOnWorkArea(window_, MONITOR_DEFAULTTONEAREST);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

void TfrmGUI::RequestTermination() {
  terminationRequested_ = true;
  // Outside creation the request ends the program at once; during FormCreate, OnCreate carries it
  // out afterwards.
  if (!creating_) env_.Terminate();
}

// ---- CountdownWindow ----

void TfrmGUI::SetPauseCaption(const std::u16string& caption) { SetWindowTextW(btnPause, W(WindowText(caption))); }

// ---- RunWindow ----

int TfrmGUI::RowCount() { return Lists.InstallListDetail.Count(); }

RunRow TfrmGUI::Row(int index) {
  const ListRow& row = Lists.InstallListDetail.Row(index);
  // A copy of the detail row's fields.
  return RunRow{row.Checked, row.Group, row.Name(), row.Path(), row.Param(), row.Debug()};
}

std::u16string TfrmGUI::GroupHeader(int group) {
  // An index outside the groups raises EListError with the index in its message.
  if (group < 0 || group >= Lists.InstallListDetail.GroupCount()) {
    throw KorvelError(u"EListError",
                      u"Listenindex überschreitet das Maximum (" + FromUtf8(std::to_string(group)) + u")");
  }
  return Lists.InstallListDetail.GroupHeader(group);
}

// Only LeftPanel is passed; the splitter and the log are not its children.
void TfrmGUI::DisableControls() { SetControlsEnabled(LeftPanel, false); }

void TfrmGUI::StopCountdown() {
  if (env_.Countdown) env_.Countdown->SetEnabled(false);
}

void TfrmGUI::BringToFront() {
  SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(window_);
}

void TfrmGUI::ShowCommandLine(const std::u16string& text) {
  // The main window owns the message.
  Platform::Current().ShowMessage(reinterpret_cast<WindowRef>(window_), text, u"Korvel", MB_OK);
}

void TfrmGUI::ShowError(const std::u16string& caption, const std::u16string& text) {
  ShowMessageBox(caption, text, kMessageError, {MessageButton::OK}, reinterpret_cast<WindowRef>(window_));
}

// Measured as the log pane will show it.
int TfrmGUI::MeasureText(const std::u16string& text) {
  const std::u16string shown = WindowText(text);
  HDC dc = GetDC(Ghost);
  // Without a DC the width is reported as 0.
  if (!dc) return 0;
  // The font is selected for the measurement and the previous object put back before the DC is
  // released.
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, W(shown), static_cast<int>(shown.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(Ghost, dc);
  return size.cx;
}

// ---- LogPane ----

void TfrmGUI::Clear() { SetWindowTextW(Log, L""); }

void TfrmGUI::AppendLog(const std::u16string& text, bool header) {
  const int end = GetWindowTextLengthW(Log);
  // An empty selection at the end places the insertion point after the last character.
  SendMessageW(Log, EM_SETSEL, end, end);
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_BOLD | CFM_UNDERLINE | CFM_COLOR;
  // All three properties are set on every call, so a header's bold, underline and blue never carry
  // over into the plain text after it.
  format.dwEffects = header ? (CFE_BOLD | CFE_UNDERLINE) : 0;
  format.crTextColor = header ? RGB(0, 0, 255) : RGB(0, 0, 0);
  SendMessageW(Log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  // The inserted text takes the format just set for the selection.
  SendMessageW(Log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(W(WindowText(text))));
}

void TfrmGUI::AddLogText(const std::u16string& text) { AppendLog(text, false); }
void TfrmGUI::AddLogHeader(const std::u16string& text) { AppendLog(text, true); }

std::u16string TfrmGUI::PlainText() {
  // 1200 is the UTF-16 code page; the length counts characters with line ends as CR LF, matching
  // GT_USECRLF below.
  GETTEXTLENGTHEX lengthQuery{GTL_USECRLF | GTL_NUMCHARS, 1200};
  const LRESULT length = SendMessageW(Log, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
  if (length <= 0) return {};
  // One extra character for the terminator; cb is in bytes.
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  GETTEXTEX query{};
  query.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  query.flags = GT_USECRLF;
  query.codepage = 1200;
  const LRESULT copied = SendMessageW(Log, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query),
                                      reinterpret_cast<LPARAM>(buffer.data()));
  // The number of characters copied trims the buffer.
  return U(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}
