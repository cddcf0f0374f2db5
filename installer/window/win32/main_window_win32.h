// frmGUI: the main window. Standard Win32 controls (common controls 6) that mirror the selection
// lists of the model and hold no rules of their own:
//
//   LeftPanel (left, 370 wide, minimum 370)      Splitter (8)   Log (read-only rich edit)
//     PageTabs with the pages "Installation" (InstallList) and "Detailliert"
//     (InstallListDetail); chk_all over the tab row; btnInstall and btnPause at the bottom;
//     the invisible label MeasureLabel that the installation run measures text with.
//
// Positions are design pixels at 96 dpi, scaled to the screen's resolution: every control's
// rectangle is a row of the layout table (main_window_layout.h), and the members that lay the
// window out are in main_window_layout_win32.cpp; the log pane is in log_pane_win32.h. The window
// is a resizable tool window, created hidden; its creation runs FormCreate, which the program
// uses to run the load screen's start-up sequence.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "installer/texts/message_table.h"
#include "installer/window/model/selection_rules.h"
#include "installer/window/run/install_run.h"
#include "installer/window/run/pause_timer.h"
#include "installer/window/win32/list_view_win32.h"
#include "installer/window/win32/log_pane_win32.h"
#include "installer/window/win32/main_window_layout_win32.h"
#include "installer/window/win32/taskbar_progress_win32.h"

class TfrmGUI;

// What the window is given by the program (or by a test).
struct GuiEnvironment {
  TPauseTimer* Countdown = nullptr;          // CountdownTimer
  std::int16_t* CountdownSeconds = nullptr;  // the seconds the countdown still shows
  // The user text of a message table key ("msg_pause", "msg_fin", "msg_err_failed", ...).
  std::function<std::u16string(const std::u16string& key)> UserText;
  // The window's creation handler: the program runs the load screen's start-up here.
  std::function<void(TfrmGUI& form)> FormCreate;
  // What the installation run asks of the system and of the application.
  RunSystem* System = nullptr;
  // Who reads the run's record (the result file and the exit code); none: no one.
  RunRecorder* Recorder = nullptr;
  bool RebootWhenFinish = false;
  RunPolicy Policy;  // time limits, a busy Windows Installer, a pending restart
  // Asks the application to end (closing the window does too). Default: WM_QUIT for the loop.
  std::function<void()> Terminate;
};

// Control identifiers (WM_COMMAND / WM_NOTIFY).
enum ControlId : int {
  kIdPageTabs = 101,
  kIdInstallList = 102,
  kIdInstallListDetail = 103,
  kIdChkAll = 104,
  kIdBtnInstall = 105,
  kIdBtnPause = 106,
  kIdMeasureLabel = 107,
  kIdLog = 108,
};

class TfrmGUI final : public RichEditLogPane {
public:
  static constexpr const wchar_t* kClassName = L"TfrmGUI";
  static constexpr const wchar_t* kDesignCaption = L"Korvel (korvel.example.org)";
  // The design's numbers; every control's rectangle is in the layout table (main_window_layout.h).
  static constexpr int kDesignClientWidth = ::kDesignClientWidth;
  static constexpr int kDesignClientHeight = ::kDesignClientHeight;
  static constexpr int kPanelMinWidth = ::kPanelMinWidth;
  static constexpr int kSplitterWidth = ::kSplitterWidth;

  // Creates the window, hidden; FormCreate has run when this returns. Raises a KorvelError
  // when the system refuses the window, or the error that stopped the creation of its controls
  // (a control class or the rich edit's library missing): then no window is left behind.
  explicit TfrmGUI(GuiEnvironment environment);
  ~TfrmGUI() override;
  TfrmGUI(const TfrmGUI&) = delete;
  TfrmGUI& operator=(const TfrmGUI&) = delete;

  HWND Handle() const { return window_; }
  SelectionLists Lists;  // the model of InstallList and InstallListDetail

  // The controls; the log pane's control Log comes with RichEditLogPane.
  HWND LeftPanel = nullptr, PageTabs = nullptr, InstallList = nullptr, InstallListDetail = nullptr,
       chk_all = nullptr, btnInstall = nullptr, btnPause = nullptr, MeasureLabel = nullptr, Splitter = nullptr;

  // ---- Handlers ----
  void chk_allClick();
  void InstallListClick(HWND view);
  void btnInstallClick();
  void btnPauseClick();
  void TimerFinish();

  // ---- What start-up does with the window ----
  void DisableItemTooltips();
  void SetClientSize(int width, int height);  // design pixels: height first, then width
  void FillWorkArea();
  void SetCaption(const std::u16string& caption);
  // Holds both list views while the start-up fills the lists (ListViewMirror::Hold); ShowForm
  // releases them.
  void HoldListViews();
  // Shows the window, centred on its monitor's work area, in front, its list views showing the
  // lists.
  void ShowForm();
  // Asks the application to end. A request made while the window is being created (start-up
  // found nothing to install) is carried out when the creation is complete, so that no modal box
  // of the start-up is closed by it.
  void RequestTermination();
  bool TerminationRequested() const { return terminationRequested_; }
  // The start-up ended with an error (reported to the user), and the program ends.
  bool StartUpFailed() const { return startUpFailed_; }

  int PanelWidth() const { return panelWidth_; }
  // Moves the splitter: the panel becomes width pixels wide, within its limits.
  void SetPanelWidth(int width);

  // ---- LogPane: RichEditLogPane's, on the control Log ----

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnSize();
  LRESULT OnNotify(const NMHDR& header);
  void OnCommand(int id, int code);
  void OnGetMinMaxInfo(MINMAXINFO& info);
  void OnClose();
  void OnControlChange(ControlChange change);
  void OnSplitterMouse(UINT message, int x);

  void CreateControls();
  // What the destructor gives back apart from the window itself.
  void ReleaseResources() noexcept;
  // Places the controls by the layout table; with the splitter and the sizing members it is
  // defined in main_window_layout_win32.cpp.
  void Layout();
  void ShowPage(int page);
  // The user text of key, or its built-in default when the window was given no texts.
  std::u16string Message(MessageKey key) const;

  GuiEnvironment env_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr, logFont_ = nullptr;
  std::unique_ptr<ListViewMirror> mainMirror_, detailMirror_;
  int controlsToken_ = 0;
  int panelWidth_ = 0;
  int splitterGrab_ = -1;  // x inside the splitter where the drag began; -1 when not dragging
  bool creating_ = false;
  bool terminationRequested_ = false;
  bool startUpFailed_ = false;
  std::unique_ptr<TaskbarProgress> taskbar_;
  std::exception_ptr createError_;  // what made WM_CREATE fail
};
