/*
 * Builds the main window and its child controls, then routes the system's messages to member
 * handlers. WindowProc takes the TfrmGUI pointer passed as creation data at WM_NCCREATE and keeps
 * it in the window's user data. Each later message goes to Dispatch, which sends WM_CREATE to
 * OnCreate, notifications to OnNotify and button clicks to OnCommand; LeftPanel forwards its
 * children's messages up through PanelProc. Two ListViewMirror objects keep the list views in step
 * with Lists, and a subscription on Lists updates buttons and captions; ReleaseResources gives
 * both back, on failed creation as well. A termination request made while creating_ is set waits
 * until OnCreate ends.
 */
#include "installer/window/win32/main_window_win32.h"

#include <windowsx.h>

#include <stdexcept>

#include "installer/texts/message_table.h"
#include "installer/window/win32/main_window_layout_win32.h"
#include "installer/window/win32/message_loop_win32.h"
#include "installer/window/win32/pause_button_win32.h"
#include "installer/window/win32/run_window_win32.h"
#include "sysinfo/errors.h"
#include "sysinfo/win32/win32_text.h"

namespace {

// Class names of the panel and the splitter, registered in the constructor beside the main
// window's class.
constexpr const wchar_t* kPanelClass = L"KorvelPanel";
constexpr const wchar_t* kSplitterClass = L"KorvelSplitter";

// The font height is the points converted to pixels at the window's vertical resolution, or at 96
// dpi when no device context is had. It is negative, so it sets the character height rather than
// the cell height: 9 points at 96 dpi give -MulDiv(9, 96, 72) = -12, and at 144 dpi -18.
HFONT MakeFont(HWND window, int points, BYTE charset) {
  HDC dc = GetDC(window);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(window, dc);
  return CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
}

}  // namespace

// ---- Creation and destruction ----

TfrmGUI::TfrmGUI(GuiEnvironment environment) : env_(std::move(environment)) {
  // A window given no Terminate posts WM_QUIT to this thread's queue, which the message loop turns
  // into the application's terminating mark.
  if (!env_.Terminate) env_.Terminate = [] { PostQuitMessage(0); };
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The classes are registered once per process, and every later window reuses them; the flag is
  // set only after all three registration calls.
  static bool registered = false;
  if (!registered) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    // The common control classes must be initialised before the tab control, list views and
    // buttons can be created from them.
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof(form);
    form.lpfnWndProc = WindowProc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is how a window class names a system colour brush.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kClassName;
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&form);

    // The panel and splitter classes copy the main class and change only procedure, name and icon.
    // The splitter also takes the west-east sizing cursor shown while over it.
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
  // The design client size, scaled before any window exists. AdjustWindowRectEx widens it by
  // caption and frame, so that the client area, not the outer window, gets the design size.
  RECT bounds{0, 0, ScaleDesign(nullptr, kDesignClientWidth), ScaleDesign(nullptr, kDesignClientHeight)};
  AdjustWindowRectEx(&bounds, style, FALSE, exStyle);
  // this travels as creation data for WindowProc to pick up. The style has no WS_VISIBLE, so the
  // window starts hidden. WM_CREATE, and with it OnCreate and FormCreate, runs inside this call.
  window_ = CreateWindowExW(exStyle, kClassName, kDesignCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                            bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance, this);
  // A null window means the system refused it or WM_CREATE returned -1. The fonts, mirrors and
  // subscription OnCreate may have made are released first, then OnCreate's own exception is
  // raised as it was.
  if (!window_) {
    ReleaseResources();
    if (createError_) std::rethrow_exception(createError_);
    throw KorvelError(u"EOSError", u"Das Hauptfenster kann nicht erzeugt werden.");
  }
}

TfrmGUI::~TfrmGUI() {
  // The countdown's tick calls this window: none may reach it once it is gone.
  if (env_.Countdown) {
    env_.Countdown->SetEnabled(false);
    env_.Countdown->SetOnTimer({});
  }
  // The taskbar progress is let go while the window still exists.
  taskbar_.reset();
  if (window_) {
    // Clearing the user data first sends the messages of destruction to DefWindowProcW rather than
    // to an object being torn down.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  ReleaseResources();
}

// Runs from the destructor and after a failed creation; it sets every handle it frees back to
// null.
void TfrmGUI::ReleaseResources() noexcept {
  Lists.UnsubscribeControls(controlsToken_);
  controlsToken_ = 0;
  mainMirror_.reset();
  detailMirror_.reset();
  if (font_) DeleteObject(font_);
  if (logFont_) DeleteObject(logFont_);
  font_ = logFont_ = nullptr;
}

// Messages sent before WM_NCCREATE, WM_GETMINMAXINFO among them, find no object and get default
// handling.
LRESULT CALLBACK TfrmGUI::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TfrmGUI*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // window_ is set here because OnCreate and Dispatch use it before CreateWindowExW has
    // returned.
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
    // Only std::exception is caught; after the message box the message is answered with 0.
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
        // Returning -1 makes CreateWindowExW destroy the window and return null, and the
        // constructor then raises the stored exception.
        return -1;
      }
      return 0;
    case WM_SIZE: OnSize(); return 0;
    // lParam points at the sender's NMHDR; the value returned matters for the column header's
    // change request.
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_CLOSE: OnClose(); return 0;
    default: return DefWindowProcW(window_, message, wParam, lParam);
  }
}

// The panel passes its children's notifications on to the window, where the handlers are.
LRESULT CALLBACK TfrmGUI::PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Controls send WM_COMMAND and WM_NOTIFY to their direct parent, so those inside LeftPanel would
  // reach only the panel. Forwarding them to the main window lets Dispatch treat them like its own
  // children's.
  if (message == WM_NOTIFY || message == WM_COMMAND) {
    if (HWND parent = GetParent(window)) return SendMessageW(parent, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The fonts come first because every control made in CreateControls is given font_; panelWidth_ is
// scaled before Layout uses it.
void TfrmGUI::OnCreate() {
  font_ = MakeFont(window_, 9, DEFAULT_CHARSET);
  logFont_ = MakeFont(window_, 8, ANSI_CHARSET);
  panelWidth_ = ScaleDesign(window_, kPanelMinWidth);
  CreateControls();

  // Centred on the screen's work area, as designed.
  CenterOnWorkArea(window_, MONITOR_DEFAULTTOPRIMARY);
  // Layout runs once the window has its final position, placing every control from the layout
  // table.
  Layout();
  // While creating_ is set, RequestTermination only records the request, so nothing ends under a
  // message box FormCreate may still show.
  creating_ = true;
  try {
    if (env_.FormCreate) env_.FormCreate(*this);
  } catch (const std::exception& error) {
    // A start-up that failed half-way must not leave an invisible program behind.
    ReportException(error);
    // The failure is reported here, not raised, so the window still exists; the termination flag
    // makes OnCreate end the program below.
    terminationRequested_ = true;
    startUpFailed_ = true;
  }
  creating_ = false;
  // One place carries out a termination asked for during FormCreate or caused by its failure,
  // after FormCreate has returned.
  if (terminationRequested_) env_.Terminate();
}

// Any control that cannot be created throws; the WM_CREATE handler catches it and fails the
// window's creation.
void TfrmGUI::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Each control's id travels in the menu parameter, as child windows' ids do. Its size is zero
  // until Layout places it, and it takes font_ without a redraw.
  auto make = [&](DWORD exStyle, const wchar_t* cls, const wchar_t* text, DWORD style, HWND parent, int id) {
    HWND control = CreateWindowExW(exStyle, cls, text, style | WS_CHILD, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!control) throw KorvelError(u"EOSError", u"Ein Steuerelement des Hauptfensters kann nicht erzeugt werden.");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  };

  // WS_EX_CONTROLPARENT lets the Tab key move into the panel's children; id 0 is not matched by
  // any handler.
  LeftPanel = make(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_VISIBLE | WS_CLIPCHILDREN, window_, 0);
  PageTabs = make(0, WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, LeftPanel, kIdPageTabs);
  // Tab index 0 shows InstallList and index 1 InstallListDetail, as ShowPage maps them.
  const wchar_t* pages[] = {L"Installation", L"Detailliert"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(pages[i]);
    TabCtrl_InsertItem(PageTabs, i, &item);
  }
  const DWORD listStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  InstallList = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", listStyle, LeftPanel, kIdInstallList);
  // The detail view starts hidden because the first page is selected when the tabs are made.
  InstallListDetail = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", listStyle & ~WS_VISIBLE, LeftPanel, kIdInstallListDetail);
  chk_all = make(0, WC_BUTTONW, W(WindowText(Lists.ChkAllCaption())), WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                 LeftPanel, kIdChkAll);
  Button_SetCheck(chk_all, BST_CHECKED);
  // Both buttons start disabled; OnControlChange enables them when Lists reports it.
  btnInstall = make(0, WC_BUTTONW, W(WindowText(Lists.InstallCaption())),
                    WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, LeftPanel, kIdBtnInstall);
  btnPause = make(0, WC_BUTTONW, W(WindowText(Lists.PauseCaption())),
                  WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, LeftPanel, kIdBtnPause);
  // Without WS_VISIBLE the label is never shown; it only serves to measure text.
  MeasureLabel = make(0, WC_STATICW, L"", SS_LEFT, LeftPanel, kIdMeasureLabel);
  // The splitter is a child of the main window, not of the panel, so it can lie between the panel
  // and Log.
  Splitter = make(0, kSplitterClass, L"", WS_VISIBLE, window_, 0);
  Log = make(WS_EX_CLIENTEDGE, RichEditClass(), L"",
             WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL, window_,
             kIdLog);
  // Log is given the smaller log font in place of font_, which make set.
  SendMessageW(Log, WM_SETFONT, reinterpret_cast<WPARAM>(logFont_), FALSE);
  // The tab control lies under the views it frames; chk_all sits on top of its tab row.
  SetWindowPos(PageTabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(chk_all, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // Each mirror joins a view to its list in Lists; column widths are scaled with ScaleDesign.
  mainMirror_ = std::make_unique<ListViewMirror>(InstallList, Lists.InstallList, kMainViewColumns, ScaleDesign);
  detailMirror_ = std::make_unique<ListViewMirror>(InstallListDetail, Lists.InstallListDetail, kDetailViewColumns,
                                                   ScaleDesign);
  // The subscription comes after every control exists, because OnControlChange writes to the
  // buttons. The token is kept for ReleaseResources to unsubscribe.
  controlsToken_ = Lists.SubscribeControls([this](ControlChange change) { OnControlChange(change); });
}

// A page other than 0 or 1 hides both views.
void TfrmGUI::ShowPage(int page) {
  ShowWindow(InstallList, page == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(InstallListDetail, page == 1 ? SW_SHOW : SW_HIDE);
}

// ---- Notifications ----

LRESULT TfrmGUI::OnNotify(const NMHDR& header) {
  // Only the two list views have a mirror. Any code they send other than an item change or a click
  // is answered 0.
  ListViewMirror* mirror = header.hwndFrom == InstallList         ? mainMirror_.get()
                           : header.hwndFrom == InstallListDetail ? detailMirror_.get()
                                                                  : nullptr;
  if (mirror) {
    if (header.code == LVN_ITEMCHANGED) mirror->OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(&header));
    else if (header.code == NM_CLICK) InstallListClick(header.hwndFrom);
    return 0;
  }
  if (header.hwndFrom == PageTabs && header.code == TCN_SELCHANGE) {
    ShowPage(TabCtrl_GetCurSel(PageTabs));
    return 0;
  }
  // This notification comes from a list view's header control, so hwndFrom is matched against each
  // view's header. Returning TRUE stops the column change, FALSE lets it go on.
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
  // Only clicks are acted on; every other button notification is ignored.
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
  // WM_CLOSE is not passed to DefWindowProcW, so the window is hidden but not destroyed; the end
  // goes through RequestTermination.
  RequestTermination();
}

void TfrmGUI::OnControlChange(ControlChange change) {
  switch (change) {
    case ControlChange::InstallEnabled: EnableWindow(btnInstall, Lists.InstallEnabled()); break;
    case ControlChange::PauseEnabled: EnableWindow(btnPause, Lists.PauseEnabled()); break;
    // Stopping the countdown only disables its timer; the pause button's caption is left as it is.
    case ControlChange::StopCountdown:
      if (env_.Countdown) env_.Countdown->SetEnabled(false);
      break;
    case ControlChange::CaptionsChanged:
      // A caption change rewrites all three captions from Lists.
      SetWindowTextW(chk_all, W(WindowText(Lists.ChkAllCaption())));
      SetWindowTextW(btnInstall, W(WindowText(Lists.InstallCaption())));
      SetWindowTextW(btnPause, W(WindowText(Lists.PauseCaption())));
      break;
  }
}

// ---- Handlers ----

void TfrmGUI::chk_allClick() { Lists.chk_allClick(Button_GetCheck(chk_all) == BST_CHECKED); }

void TfrmGUI::InstallListClick(HWND view) {
  // Any view other than InstallList counts as the detail view. Log is rewritten only when the
  // click yields a text, otherwise it keeps its content.
  const ListViewMirror* mirror = view == InstallList ? mainMirror_.get() : detailMirror_.get();
  if (auto text = SelectionLists::InstallListClick(mirror->Model(), mirror->SelectedRow())) {
    SetWindowTextW(Log, W(WindowText(*text)));
  }
}

void TfrmGUI::btnInstallClick() {
  // Without a RunSystem, the button does nothing.
  if (!env_.System) return;
  RunTexts texts;
  // The run's texts come through Message, so user texts replace the built-in defaults key by key.
  texts.Finished = Message(MessageKey::Fin);
  texts.FailedPrefix = Message(MessageKey::ErrFailed);
  texts.HashMismatch = Message(MessageKey::ErrHash);
  texts.SignerMismatch = Message(MessageKey::ErrSigner);
  texts.TimedOut = Message(MessageKey::ErrTimeout);
  texts.BusyWaiting = Message(MessageKey::WaitBusy);
  texts.RestartPending = Message(MessageKey::ErrRestartPending);
  // The run is handed the window's controls, its font, the countdown and the taskbar holder;
  // MainWindowRun lives only for this call.
  MainWindowParts parts;
  parts.Window = window_;
  parts.LeftPanel = LeftPanel;
  parts.MeasureLabel = MeasureLabel;
  parts.Font = font_;
  parts.Detail = &Lists.InstallListDetail;
  parts.Countdown = env_.Countdown;
  parts.RebootWhenFinish = env_.RebootWhenFinish;
  parts.Taskbar = &taskbar_;
  MainWindowRun run(parts);
  RunInstallation(run, *this, *env_.System, texts, env_.Policy, env_.Recorder);
}

void TfrmGUI::btnPauseClick() {
  // Without a countdown timer, the pause button has no effect.
  if (env_.Countdown) TogglePause(*env_.Countdown);
}

void TfrmGUI::TimerFinish() {
  // The countdown needs both the timer and its seconds. The PauseButtonCountdown writes its
  // captions to btnPause and runs btnInstallClick through InstallClick.
  if (env_.Countdown && env_.CountdownSeconds) {
    const std::u16string pause = Message(MessageKey::Pause);
    PauseButtonCountdown shown(btnPause, [this] { btnInstallClick(); });
    CountdownTick(*env_.Countdown, *env_.CountdownSeconds, pause, shown);
  }
}

std::u16string TfrmGUI::Message(MessageKey key) const {
  // With UserText the key's name is looked up; otherwise the table's default text for the key is
  // used.
  return env_.UserText ? env_.UserText(TMessageTable::KeyName(key)) : TMessageTable::DefaultText(key);
}

// ---- Start-up ----

void TfrmGUI::DisableItemTooltips() {
  constexpr UINT kSetTooltips = 0x104A;  // LVM_SETTOOLTIPS
  // The message goes to both views, the hidden detail view included.
  SendMessageW(InstallList, kSetTooltips, 0, 0);
  SendMessageW(InstallListDetail, kSetTooltips, 0, 0);
}

void TfrmGUI::SetCaption(const std::u16string& caption) { SetWindowTextW(window_, W(WindowText(caption))); }

void TfrmGUI::HoldListViews() {
  // A null mirror, before the controls exist, is skipped.
  for (ListViewMirror* view : {mainMirror_.get(), detailMirror_.get()})
    if (view) view->Hold(true);
}

void TfrmGUI::ShowForm() {
  for (ListViewMirror* view : {mainMirror_.get(), detailMirror_.get()})
    if (view) view->Hold(false);
  // Centred again, now on the nearest monitor, after start-up has set the window's size.
  CenterOnWorkArea(window_, MONITOR_DEFAULTTONEAREST);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

void TfrmGUI::RequestTermination() {
  // The flag is always set, so TerminationRequested reports it. Terminate runs at once outside
  // creation, and on every such call; during creation OnCreate runs it.
  terminationRequested_ = true;
  if (!creating_) env_.Terminate();
}

