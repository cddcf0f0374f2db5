// The real main window under Wine, driven with window messages as a user drives it: clicks on
// check boxes and rows, the check box "all", the buttons, the splitter.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>
#include <windowsx.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "installer/startup/win32/load_screen_win32.h"
#include "installer/startup/win32/start_up_win32.h"
#include "installer/window/win32/countdown_timer_win32.h"
#include "installer/window/win32/main_window_win32.h"
#include "sysinfo/errors.h"
#include "sysinfo/win32/platform_win32.h"
#include "tests/support/gui_test_support.h"

using namespace gui_test;

namespace {

// One row of the test table. Priority, Group and Id are joined into a model caption
// "priority;group;id". Checked is the starting mark of every row the package adds. Commands is the
// number of detail rows it gets.
struct Package {
  std::u16string Id, Name, Group, Priority, Prereq, Desc;
  bool Checked;
  int Commands;
};

// Loaded in this order: groups "Werkzeuge" (0) and "Laufzeiten" (1). After sorting, both views
// hold runtime, tools, viewer (the detail view viewer twice).
const Package kPackages[] = {
    {u"viewer", u"Betrachter", u"Werkzeuge", u"50", u"runtime", u"Ein Betrachter", false, 2},
    {u"runtime", u"Laufzeit", u"Laufzeiten", u"10", u"", u"Laufzeitbibliotheken", false, 1},
    {u"tools", u"Werkzeuge", u"Werkzeuge", u"40", u"", u"", true, 1},
};
// Row indexes in the main view. They follow the ascending caption texts "10;…", "40;…" and "50;…".
enum MainRow { kRuntime = 0, kTools = 1, kViewer = 2 };

// Unlike the loader (SelectionLists::AddCommandRow), a package's detail rows come before its
// main row, which takes the package's own state and is added for every package: the window's
// starting marks are set by the table, whatever the rules make of them row by row.
void LoadTestPackage(const std::u16string& path, SelectionLists& lists) {
  // The path is matched against the package Id, so one call loads at most one table entry. A path
  // with no matching Id adds no rows.
  for (const Package& p : kPackages) {
    if (path != p.Id) continue;
    // The group is looked up by name, so viewer and tools share one number and the views get two
    // groups, not three.
    const int group = lists.GetGroupID(p.Group);
    // For example, viewer gives "50;Werkzeuge;viewer".
    const std::u16string caption = p.Priority + u";" + p.Group + u";" + p.Id;
    for (int c = 0; c < p.Commands; ++c) {
      // A package with several commands numbers its detail rows: viewer gives "Betrachter 1" and
      // "Betrachter 2". A package with one command keeps the plain name.
      const std::u16string name = p.Commands > 1 ? p.Name + u" " + FromUtf8(std::to_string(c + 1)) : p.Name;
      // The sub-item texts, in order: name, id, program path, parameters "/q", description,
      // prerequisite id, and "0".
      const int row = lists.InstallListDetail.AddRow(
          caption, group, {name, p.Id, u"C:\\pkg\\" + p.Id + u".exe", u"/q", p.Desc, p.Prereq, u"0"});
      // The mark is set after the row is added, since AddRow returns the row index that SetChecked
      // needs.
      lists.InstallListDetail.SetChecked(row, p.Checked);
    }
    const int row = lists.InstallList.AddRow(caption, group,
                                             {p.Name, p.Id, u"C:\\pkg\\" + p.Id + u".exe", u"/q", p.Desc, p.Prereq, u"0"});
    lists.InstallList.SetChecked(row, p.Checked);
  }
}

// The system of the installation run, recorded instead of carried out.
class RecordingSystem : public RunSystem {
public:
  // Command texts in the order they were run; the install test reads both the count and the first
  // one.
  std::vector<std::u16string> Started;
  std::u16string SavedText;
  bool Terminated = false;
  // Nothing is run. A value-initialised CommandEnd comes back, and the install tests then find
  // "\tFertig" for the command in the saved log.
  CommandEnd RunAndWait(const std::u16string& command, const std::u16string&, std::uint16_t, std::uint32_t) override {
    Started.push_back(command);
    return {};
  }
  void Wait(std::uint32_t) override {}
  // Keeps only the last text saved and always reports success.
  bool SaveLog(const std::u16string&, const std::u16string& text) override {
    SavedText = text;
    return true;
  }
  void ProcessMessages() override {}
  // Only records that the run asked for the end.
  void Terminate() override { Terminated = true; }
};

// The real platform with its message boxes and the run's pauses recorded instead of shown or slept.
class QuietPlatform : public Win32Platform {
public:
  std::vector<std::u16string> Boxes;  // "caption: text"
  std::vector<std::uint32_t> Slept;
  // Always answers IDOK, as if the user had confirmed the box.
  int ShowMessage(WindowRef, const std::u16string& text, const std::u16string& caption, std::uint32_t) override {
    Boxes.push_back(caption + u": " + text);
    return IDOK;
  }
  // Nothing sleeps. The install test checks the recorded pauses, {2000}.
  void Sleep(std::uint32_t milliseconds) override { Slept.push_back(milliseconds); }
};

// The user texts the window and the load screen ask for, by key. An unknown key gives an empty
// text.
std::u16string Message(const std::u16string& key) {
  static const std::map<std::u16string, std::u16string> texts = {
      {u"msg_pause", u"Pause"}, {u"msg_fin", u"Fertig"}, {u"msg_err_failed", u"Fehlgeschlagen. Fehlercode:"}};
  auto it = texts.find(key);
  return it == texts.end() ? u"" : it->second;
}

// Records the group messages that the list-view controls of this thread receive: the controls are
// subclassed as they are created (a CBT hook), before the window puts anything into them.
struct ViewLog {
  std::vector<std::pair<int, std::wstring>> Groups;  // LVM_INSERTGROUP: number, header
  std::vector<int> RowGroups;                         // LVM_INSERTITEM: the group of each row
};
// Kept across tests in a function-local static, keyed by control handle. The hook resets the entry
// when a control is created, so a handle reused by a later test starts with an empty log.
std::map<HWND, ViewLog>& ViewLogs() {
  static std::map<HWND, ViewLog> logs;
  return logs;
}
// The views that received LVM_SETTOOLTIPS with both parameters 0, in the order they received it.
std::vector<HWND>& TooltipsCleared() {
  static std::vector<HWND> views;
  return views;
}
// The window procedure each subclassed view had before. RecordingViewProc forwards every message
// to it.
std::map<HWND, WNDPROC>& OriginalProcs() {
  static std::map<HWND, WNDPROC> procs;
  return procs;
}

// Records the message first, then always hands it to the original procedure, so the control
// behaves as it would without the log.
LRESULT CALLBACK RecordingViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is a key created by the hook, so operator[] finds the entry the hook reset.
  ViewLog& log = ViewLogs()[window];
  if (message == LVM_INSERTGROUP) {
    const auto* group = reinterpret_cast<const LVGROUP*>(lParam);
    log.Groups.emplace_back(group->iGroupId, group->pszHeader ? group->pszHeader : L"");
  } else if (message == LVM_INSERTITEMW) {
    const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
    // The insert position is clamped to the rows logged so far, as a list view appends an item
    // asked for past its end. For example, iItem 7 with 3 rows logged inserts at 3.
    const int at = std::min<int>(item->iItem, static_cast<int>(log.RowGroups.size()));
    // A row inserted without LVIF_GROUPID is logged with group -2, so a row missing its group
    // shows up as a mismatch.
    log.RowGroups.insert(log.RowGroups.begin() + at, (item->mask & LVIF_GROUPID) ? item->iGroupId : -2);
  } else if (message == LVM_SETTOOLTIPS && wParam == 0 && lParam == 0) {
    TooltipsCleared().push_back(window);
  } else if (message == LVM_DELETEALLITEMS) {
    log.RowGroups.clear();
  }
  return CallWindowProcW(OriginalProcs()[window], window, message, wParam, lParam);
}

// HCBT_CREATEWND arrives before the new window handles any message. The subclass is therefore in
// place before the window sends its first group or row.
LRESULT CALLBACK SubclassListViews(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    const wchar_t* cls = create->lpcs->lpszClass;
    // The class may be passed as an atom, which is not a string and must not be compared.
    // lstrcmpiW ignores case.
    if (!IS_INTRESOURCE(cls) && lstrcmpiW(cls, WC_LISTVIEWW) == 0) {
      HWND view = reinterpret_cast<HWND>(wParam);
      ViewLogs()[view] = {};
      OriginalProcs()[view] = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingViewProc)));
    }
  }
  // Always passes the call on and lets the creation go ahead.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Builds the real main window for each test, with the countdown, the run system, the platform and
// the package loading all replaced by recording test doubles.
class MainWindowTest : public ::testing::Test {
protected:
  // The timer starts disabled, and the start-up test later finds it enabled, so the window's own
  // start-up turns it on.
  void SetUp() override {
    timer = CreatePauseTimer();
    timer->SetEnabled(false);
    load.Options.AppStartPath = u"C:\\Setup\\";
    load.Countdown = timer.get();
    load.CountdownSeconds = &seconds;
    // The files are returned out of order (viewer, runtime, tools), so the views are only sorted
    // if the window sorts them.
    load.FindPackageFiles = [](const std::u16string&) {
      return std::vector<std::u16string>{u"viewer", u"runtime", u"tools"};
    };
    load.LoadPackage = LoadTestPackage;
    load.MessageText = Message;
    GuiEnvironment env;
    env.Countdown = timer.get();
    env.CountdownSeconds = &seconds;
    env.UserText = Message;
    env.System = &system;
    env.Terminate = [this] { terminated = true; };
    // The load screen runs while the window is being built, using the services set up above.
    env.FormCreate = [this](TfrmGUI& form) { RunLoadScreen(form, load); };
    TooltipsCleared().clear();
    // The hook is installed for this thread only and only while the window is built. List views
    // created later in a test are neither subclassed nor logged.
    HHOOK hook = SetWindowsHookExW(WH_CBT, SubclassListViews, nullptr, GetCurrentThreadId());
    form = std::make_unique<TfrmGUI>(env);
    UnhookWindowsHookEx(hook);
    // Lets the messages queued during construction be handled before a test looks at the controls.
    Pump(50);
  }
  void TearDown() override {
    // The window goes first because it holds a raw pointer to the timer, and it stops the timer as
    // it goes; the other order would leave it pointing at a freed timer.
    form.reset();
    timer.reset();
    TakeQuitMessage();
  }

  void ClickCheck(HWND view, int row) {
    // CheckBoxPoint gives a negative x when no check box is found. The ASSERT then ends only this
    // helper, so callers continue unless they check for failure.
    const POINT p = CheckBoxPoint(view, row);
    ASSERT_GE(p.x, 0) << "no check box found on row " << row;
    ClickAt(view, p);
  }
  void ShowDetailPage() {
    // Tab 1 is the detail page, and its list view must be shown before its rows can be hit.
    TabCtrl_SetCurFocus(form->PageTabs, 1);
    Pump(30);
  }
  // Check marks of a view's control, as text: "1" checked, "0" not.
  static std::string Marks(HWND view) {
    std::string marks;
    for (int i = 0; i < ListView_GetItemCount(view); ++i) marks += Checked(view, i) ? '1' : '0';
    return marks;
  }

  QuietPlatform platform;
  // Declared after platform: it is built after it and taken down before it, so the platform it
  // installs outlives the installation.
  ScopedPlatform installed{platform};
  // The countdown value in seconds, which the window's ticks count down from 300.
  std::int16_t seconds = 300;
  std::unique_ptr<TPauseTimer> timer;
  RecordingSystem system;
  LoadScreenServices load;
  bool terminated = false;
  std::unique_ptr<TfrmGUI> form;
};

TEST_F(MainWindowTest, ShowsTheModelsRowsChecksAndButtonsAtStart) {
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_FALSE(terminated);
  ASSERT_EQ(ListView_GetItemCount(form->InstallList), 3);
  ASSERT_EQ(ListView_GetItemCount(form->InstallListDetail), 4);
  wchar_t text[64];
  ListView_GetItemText(form->InstallList, kRuntime, 1, text, 64);
  EXPECT_STREQ(text, L"Laufzeit");
  ListView_GetItemText(form->InstallListDetail, 3, 1, text, 64);
  EXPECT_STREQ(text, L"Betrachter 2");
  // "010": only tools is checked. In the detail view "0100" has tools at index 1, after runtime
  // and before the two viewer rows.
  EXPECT_EQ(Marks(form->InstallList), "010");
  EXPECT_EQ(Marks(form->InstallListDetail), "0100");
  EXPECT_TRUE(IsWindowEnabled(form->btnInstall));
  EXPECT_TRUE(IsWindowEnabled(form->btnPause));
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(Button_GetCheck(form->chk_all), BST_CHECKED);
}

// The first column is narrow: a caption drawn there would show as "..". It holds the check box
// alone, while the model keeps the caption, the sort key, and the row order it gives.
TEST_F(MainWindowTest, TheFirstColumnDrawsOnlyTheCheckBox) {
  // The detail page is shown so that its rows are laid out and their check boxes can be found.
  ShowDetailPage();
  for (HWND view : {form->InstallList, form->InstallListDetail}) {
    for (int row = 0; row < ListView_GetItemCount(view); ++row) {
      wchar_t text[64] = L"not read";
      ListView_GetItemText(view, row, 0, text, 64);
      EXPECT_STREQ(text, L"") << "row " << row;
      EXPECT_GE(CheckBoxPoint(view, row).x, 0) << "no check box on row " << row;
    }
  }
  EXPECT_EQ(form->Lists.InstallList.Row(kRuntime).Caption, u"10;Laufzeiten;runtime");
  // Nor when the row's texts are drawn again.
  form->Lists.InstallList.SetSubItem(kRuntime, SubItem::Name, u"Laufzeit neu");
  wchar_t text[64] = L"not read";
  ListView_GetItemText(form->InstallList, kRuntime, 0, text, 64);
  EXPECT_STREQ(text, L"");
  ListView_GetItemText(form->InstallList, kRuntime, 1, text, 64);
  EXPECT_STREQ(text, L"Laufzeit neu");
}

TEST_F(MainWindowTest, StartUpSendsSetTooltipsWithNoWindowToTheMainViewThenTheDetailView) {
  // Wine's list view keeps its tooltip whatever it is told, so what counts is what it was told.
  const std::vector<HWND> expected = {form->InstallList, form->InstallListDetail};
  EXPECT_EQ(TooltipsCleared(), expected);
}

TEST_F(MainWindowTest, GroupsHaveTheSameNumbersInBothViews) {
  // What each list-view control was told: its groups, and each row's group.
  for (HWND view : {form->InstallList, form->InstallListDetail}) {
    const ViewLog& told = ViewLogs()[view];
    // The group numbers follow load order: viewer is loaded first, so "Werkzeuge" gets 0 and
    // "Laufzeiten" gets 1.
    const std::vector<std::pair<int, std::wstring>> groups = {{0, L"Werkzeuge"}, {1, L"Laufzeiten"}};
    EXPECT_EQ(told.Groups, groups);
    const ListModel& model = view == form->InstallList ? form->Lists.InstallList : form->Lists.InstallListDetail;
    ASSERT_EQ(static_cast<int>(told.RowGroups.size()), model.Count());
    // Each row must have reached the control with the same group number the model holds for it.
    for (int row = 0; row < model.Count(); ++row) EXPECT_EQ(told.RowGroups[row], model.Row(row).Group) << "row " << row;
    // Where the control keeps groups itself (Windows; Wine's list view ignores them), ask it too.
    if (ListView_GetGroupCount(view) > 0) {
      for (const auto& [number, header] : groups) {
        wchar_t text[64] = L"";
        LVGROUP info{};
        info.cbSize = sizeof(info);
        info.mask = LVGF_HEADER;
        info.pszHeader = text;
        info.cchHeader = 64;
        EXPECT_EQ(ListView_GetGroupInfo(view, number, &info), number);
        EXPECT_EQ(std::wstring(text), header);
      }
    }
  }
  EXPECT_EQ(ViewLogs()[form->InstallList].Groups, ViewLogs()[form->InstallListDetail].Groups);
}

TEST_F(MainWindowTest, ACheckInTheDetailViewChecksItsPrerequisiteAndTheMainRowsAndStopsTheCountdown) {
  // More than a second, so at least one tick has changed the button caption.
  Pump(1200);  // a tick has shown the count
  const std::wstring caption = Text(form->btnPause);
  // rfind with position 0 checks for a prefix only, since the number after it changes.
  ASSERT_EQ(caption.rfind(L"Pause (", 0), 0u) << Narrow(caption);
  ShowDetailPage();
  // Detail row 2 is "Betrachter 1".
  ClickCheck(form->InstallListDetail, 2);  // viewer, first command
  // "1110": runtime is checked because viewer needs it, tools was already checked, and "Betrachter
  // 2" stays unchecked.
  EXPECT_EQ(Marks(form->InstallListDetail), "1110") << "runtime follows, viewer's second command keeps its state";
  EXPECT_EQ(Marks(form->InstallList), "111");
  EXPECT_TRUE(form->Lists.InstallListDetail.Checked(2));
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(IsWindowEnabled(form->btnPause));
  EXPECT_TRUE(IsWindowEnabled(form->btnInstall));
  Pump(1200);
  // If the caption is the same after more than a second, no tick arrived once the countdown had
  // stopped.
  EXPECT_EQ(Text(form->btnPause), caption) << "the countdown no longer ticks";
}

TEST_F(MainWindowTest, ACheckInTheMainViewMovesTheDetailViewAndRowsThatNeedIt) {
  // Checking viewer in the main view checks both of its commands and its prerequisite runtime, so
  // every detail row ends up checked.
  ClickCheck(form->InstallList, kViewer);
  EXPECT_EQ(Marks(form->InstallList), "111");
  EXPECT_EQ(Marks(form->InstallListDetail), "1111");
  // Unchecking runtime also unchecks viewer, since viewer needs it, and both views return to their
  // starting marks.
  ClickCheck(form->InstallList, kRuntime);  // off: viewer needs it
  EXPECT_EQ(Marks(form->InstallList), "010");
  EXPECT_EQ(Marks(form->InstallListDetail), "0100");
  EXPECT_TRUE(IsWindowEnabled(form->btnInstall));
  EXPECT_FALSE(IsWindowEnabled(form->btnPause));
  EXPECT_FALSE(timer->Enabled());
}

TEST_F(MainWindowTest, UncheckingTheLastDetailRowDisablesInstall) {
  ShowDetailPage();
  // kTools is also 1 in the detail view, and it is the only checked detail row. Unchecking it
  // leaves no command to run.
  ClickCheck(form->InstallListDetail, kTools);
  EXPECT_EQ(Marks(form->InstallListDetail), "0000");
  EXPECT_EQ(Marks(form->InstallList), "000");
  EXPECT_FALSE(IsWindowEnabled(form->btnInstall));
  EXPECT_FALSE(IsWindowEnabled(form->btnPause));
}

TEST_F(MainWindowTest, CheckBoxAllUnchecksAndRechecksEveryRow) {
  // BM_CLICK toggles the box and sends its notification, just as a mouse click does.
  SendMessageW(form->chk_all, BM_CLICK, 0, 0);
  Pump(30);
  EXPECT_EQ(Button_GetCheck(form->chk_all), BST_UNCHECKED);
  EXPECT_EQ(Marks(form->InstallList), "000");
  EXPECT_EQ(Marks(form->InstallListDetail), "0000");
  EXPECT_TRUE(IsWindowEnabled(form->btnInstall)) << "main rows with detail rows keep install enabled";
  EXPECT_FALSE(timer->Enabled());
  SendMessageW(form->chk_all, BM_CLICK, 0, 0);
  Pump(30);
  EXPECT_EQ(Marks(form->InstallList), "111");
  EXPECT_EQ(Marks(form->InstallListDetail), "1111");
  EXPECT_TRUE(IsWindowEnabled(form->btnInstall));
}

TEST_F(MainWindowTest, AClickOnARowShowsItsDescriptionInTheLog) {
  SetWindowTextW(form->Log, L"alt");
  // A click on the label selects the row without touching its check box.
  ClickAt(form->InstallList, LabelPoint(form->InstallList, kRuntime));
  EXPECT_EQ(Text(form->Log), L"Laufzeitbibliotheken");
  EXPECT_EQ(Marks(form->InstallList), "010") << "a click on the label is no check change";
  ClickAt(form->InstallList, LabelPoint(form->InstallList, kTools));
  EXPECT_EQ(Text(form->Log), L"") << "an empty description empties the pane";
  ShowDetailPage();
  // Detail row 3, "Betrachter 2", carries viewer's description.
  ClickAt(form->InstallListDetail, LabelPoint(form->InstallListDetail, 3));
  EXPECT_EQ(Text(form->Log), L"Ein Betrachter");
  EXPECT_TRUE(timer->Enabled()) << "clicking a row does not stop the countdown";
}

TEST_F(MainWindowTest, ThePauseButtonPausesAndResumesTheCountdown) {
  SendMessageW(form->btnPause, BM_CLICK, 0, 0);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_TRUE(timer->Paused());
  SendMessageW(form->btnPause, BM_CLICK, 0, 0);
  EXPECT_TRUE(timer->Enabled());
  EXPECT_FALSE(timer->Paused());
}

TEST_F(MainWindowTest, TheCountdownCountsDownOnThePauseButton) {
  Pump(2300);
  EXPECT_LE(seconds, 298);
  // The caption shows one more than the counter: with seconds at 298 it reads "Pause (299)".
  EXPECT_EQ(Text(form->btnPause), L"Pause (" + std::to_wstring(seconds + 1) + L")");
}

TEST_F(MainWindowTest, AWindowThatIsGoneGetsNoTickOfTheCountdown) {
  ASSERT_TRUE(timer->Enabled());
  // OnTimer returns true here, since a tick still reaches the window.
  ASSERT_TRUE(timer->OnTimer());
  form.reset();
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(timer->OnTimer()) << "a tick would call the window that is gone";
}

TEST_F(MainWindowTest, TheInstallButtonRunsTheCheckedRowsIntoTheLogAndEnds) {
  // Checking viewer checks every detail row, so all four commands run.
  ClickCheck(form->InstallList, kViewer);
  SendMessageW(form->btnInstall, BM_CLICK, 0, 0);
  ASSERT_EQ(system.Started.size(), 4u);
  // Runtime is the first sorted row, so its command runs first.
  EXPECT_EQ(system.Started[0], u"C:\\pkg\\runtime.exe");
  EXPECT_TRUE(system.Terminated);
  // One pause of 2000 ms during the whole run.
  EXPECT_EQ(platform.Slept, std::vector<std::uint32_t>{2000});
  EXPECT_FALSE(IsWindowEnabled(form->LeftPanel));
  EXPECT_FALSE(IsWindowEnabled(form->InstallList));
  const std::u16string& log = system.SavedText;
  EXPECT_NE(log.find(u"Laufzeiten\r\n"), std::u16string::npos) << ToUtf8(log);
  EXPECT_NE(log.find(u"Werkzeuge\r\n"), std::u16string::npos) << ToUtf8(log);
  EXPECT_NE(log.find(u"Betrachter 2"), std::u16string::npos) << ToUtf8(log);
  EXPECT_NE(log.find(u"\tFertig\r\n"), std::u16string::npos) << ToUtf8(log);
  // The group header is bold, underlined and blue; the result line is plain.
  const std::wstring text = Text(form->Log);
  const int header = static_cast<int>(text.find(L"Laufzeiten"));
  ASSERT_GE(header, 0);
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  // Three characters of the group header are selected, and SCF_SELECTION reads the format of that
  // selection.
  SendMessageW(form->Log, EM_SETSEL, header, header + 3);
  SendMessageW(form->Log, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  EXPECT_TRUE(format.dwEffects & CFE_BOLD);
  EXPECT_TRUE(format.dwEffects & CFE_UNDERLINE);
  EXPECT_EQ(format.crTextColor, RGB(0, 0, 255));
  const int result = static_cast<int>(text.find(L"Fertig"));
  // The same three-character check on the result text "Fertig".
  SendMessageW(form->Log, EM_SETSEL, result, result + 3);
  SendMessageW(form->Log, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  EXPECT_FALSE(format.dwEffects & CFE_BOLD);
}

TEST_F(MainWindowTest, TheSplitterMovesThePanelEdgeButNotBelowItsMinimum) {
  RECT client;
  GetClientRect(form->Handle(), &client);
  // The window starts with a 980 by 700 client area and a 370-pixel panel, the smallest width the
  // splitter allows.
  ASSERT_EQ(client.right, 980);
  ASSERT_EQ(client.bottom, 700);
  ASSERT_EQ(form->PanelWidth(), 370);
  // A drag in the splitter's own client coordinates: the button goes down at x 2 and comes up at 2
  // + dx, so the panel edge moves by dx.
  auto drag = [&](int dx) {
    SendMessageW(form->Splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 10));
    SendMessageW(form->Splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(2 + dx), 10));
    SendMessageW(form->Splitter, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(2 + dx), 10));
  };
  drag(100);
  EXPECT_EQ(form->PanelWidth(), 470);
  RECT log;
  GetWindowRect(form->Log, &log);
  MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&log), 2);
  // The log starts 8 pixels after the panel edge: 470 + 8 = 478.
  EXPECT_EQ(log.left, 478);
  EXPECT_EQ(log.right, 980);
  // 470 - 300 = 170 is below the minimum, so the width is clamped to 370.
  drag(-300);
  EXPECT_EQ(form->PanelWidth(), 370);
  // 5002 still fits in the WORD coordinate. The panel stops at 980 - 8 - 30 = 942.
  drag(5000);
  EXPECT_EQ(form->PanelWidth(), 980 - 8 - 30) << "the log pane keeps a sliver";
}

TEST_F(MainWindowTest, ButtonsKeepTheirDistanceToTheBottomWhenTheWindowGrows) {
  // In a 900 by 600 client area the buttons stay 46 pixels above the bottom edge: top 554, height
  // 28. The page tabs take 600 - 61 = 539 pixels.
  form->SetClientSize(900, 600);
  RECT button;
  GetWindowRect(form->btnInstall, &button);
  MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, 30);
  EXPECT_EQ(button.top, 600 - 46);
  EXPECT_EQ(button.bottom - button.top, 28);
  RECT pages;
  GetWindowRect(form->PageTabs, &pages);
  EXPECT_EQ(pages.bottom - pages.top, 600 - 61);
}

TEST_F(MainWindowTest, ClosingTheWindowHidesItAndEndsTheProgramButKeepsTheControls) {
  // WM_CLOSE is handled by the window itself. It asks for the program to end but hides the window
  // instead of destroying it.
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(IsWindow(form->Handle())) << "a run in progress may still write to the log";
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST_F(MainWindowTest, RowsWithoutAGroupAreShownInAGroupOfTheirOwn) {
  // Group -1 means the row has no group.
  form->Lists.InstallList.AddRow(u"99;;loose", -1, {u"Ohne Gruppe", u"loose", u"", u"", u"", u"", u"0"});
  const ViewLog& told = ViewLogs()[form->InstallList];
  ASSERT_EQ(told.RowGroups.size(), 4u);
  EXPECT_EQ(told.RowGroups[3], kUngroupedDisplayGroup);
  // The display group for ungrouped rows is added last and has an empty header.
  EXPECT_EQ(told.Groups.back(), std::make_pair(kUngroupedDisplayGroup, std::wstring()));
  EXPECT_EQ(ListView_GetItemCount(form->InstallList), 4);
  // A group created afterwards keeps its number, before the display group.
  form->Lists.GetGroupID(u"Neu");
  EXPECT_EQ(ViewLogs()[form->InstallList].Groups.back(), std::make_pair(2, std::wstring(L"Neu")));
}

// A package file may carry a NUL in any text. Handed to the controls as it is, each text would
// end there; the window shows the whole text with U+FFFD in place of the NUL.
const std::u16string kNul(1, u'\0');

TEST_F(MainWindowTest, TextsWithANulAreShownWholeWithAReplacementCharacter) {
  // NULs go into the group name, the caption, the row name and the description, so each path to a
  // control is checked.
  const int group = form->Lists.GetGroupID(u"Gr" + kNul + u"uppe");
  form->Lists.InstallList.AddRow(u"60;Gr" + kNul + u"uppe;n", group,
                                 {u"N" + kNul + u"UL", u"n", u"", u"", u"vor" + kNul + u"nach", u"", u"0"});
  ASSERT_EQ(ListView_GetItemCount(form->InstallList), 4);
  wchar_t text[64];
  ListView_GetItemText(form->InstallList, 3, 0, text, 64);
  // Column 0 stays empty even for a caption with a NUL.
  EXPECT_EQ(std::wstring(text), L"");
  ListView_GetItemText(form->InstallList, 3, 1, text, 64);
  EXPECT_EQ(std::wstring(text), L"N\uFFFDUL");
  EXPECT_EQ(ViewLogs()[form->InstallList].Groups.back(), std::make_pair(group, std::wstring(L"Gr\uFFFDuppe")));
  ClickAt(form->InstallList, LabelPoint(form->InstallList, 3));
  EXPECT_EQ(Text(form->Log), L"vor\uFFFDnach");
  // The window caption goes through the same replacement.
  form->SetCaption(u"Fir" + kNul + u"ma");
  EXPECT_EQ(Text(form->Handle()), L"Fir\uFFFDma");
}

TEST_F(MainWindowTest, ALogLineWithANulInTheNameKeepsItsColonPaddingAndStatus) {
  // The row is added straight to the detail model in group 1 and checked there, so the install run
  // picks it up.
  const int row = form->Lists.InstallListDetail.AddRow(u"05;Laufzeiten;n", 1,
                                                       {u"N" + kNul + u"UL", u"n", u"C:\\pkg\\n.exe", u"", u"", u"", u"0"});
  form->Lists.InstallListDetail.SetChecked(row, true);
  SendMessageW(form->btnInstall, BM_CLICK, 0, 0);
  const std::u16string& log = system.SavedText;
  // The log line starts with the name, a colon and a blank; U+FFFD counts as one character.
  const std::size_t line = log.find(u"N\uFFFDUL: ");
  ASSERT_NE(line, std::u16string::npos) << ToUtf8(log);
  const std::size_t tab = log.find(u'\t', line);
  ASSERT_NE(tab, std::u16string::npos) << ToUtf8(log);
  EXPECT_EQ(log.find_first_not_of(u' ', line + 6), tab) << "blanks up to the tab: " << ToUtf8(log);
  EXPECT_GT(tab, line + 6) << "the short name is padded";
  // 9 characters: the tab, "Fertig" and CR LF.
  EXPECT_EQ(log.substr(tab, 9), u"\tFertig\r\n");
}

TEST(MainWindowStart, AStartUpThatFailsIsReportedAndEndsTheProgramInsteadOfLeavingItInvisible) {
  QuietPlatform platform;
  ScopedPlatform installed(platform);
  bool terminated = false;
  GuiEnvironment env;
  env.Terminate = [&] { terminated = true; };
  // An exception thrown during start-up must not escape the constructor.
  env.FormCreate = [](TfrmGUI&) { throw std::runtime_error("kaputt"); };
  {
    TfrmGUI form(env);
    // The platform reports the error with the caption "Fehler" and the exception text.
    EXPECT_EQ(platform.Boxes, std::vector<std::u16string>{u"Fehler: kaputt"});
    EXPECT_TRUE(form.TerminationRequested());
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
  }
  TakeQuitMessage();
}

// The class whose controls this thread may not create (a CBT hook refuses them), as on a system
// where the class or its library is missing.
const wchar_t* refusedClass = nullptr;
// Returning nonzero for HCBT_CREATEWND stops the creation, so the CreateWindow call for the
// refused class fails.
LRESULT CALLBACK RefuseClass(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const wchar_t* cls = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
    // The class is compared case-insensitively and only when it is a string, as in
    // SubclassListViews.
    if (!IS_INTRESOURCE(cls) && lstrcmpiW(cls, refusedClass) == 0) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(MainWindowStart, AControlThatCannotBeCreatedEndsTheStartUpWithItsErrorAndLeavesNoWindow) {
  QuietPlatform platform;
  ScopedPlatform installed(platform);
  // Each class is refused in its own round: the tab control, the list view and the rich edit log.
  for (const wchar_t* cls : {WC_TABCONTROLW, WC_LISTVIEWW, MSFTEDIT_CLASS}) {
    refusedClass = cls;
    bool created = false, terminated = false;
    GuiEnvironment env;
    env.Terminate = [&] { terminated = true; };
    env.FormCreate = [&](TfrmGUI&) { created = true; };
    HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseClass, nullptr, GetCurrentThreadId());
    std::u16string message;
    // The failure must leave the constructor as a KorvelError; otherwise message stays empty and
    // the check below fails.
    try {
      TfrmGUI form(env);
    } catch (const KorvelError& error) {
      message = error.Message();
    }
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(ToUtf8(message), "Ein Steuerelement des Hauptfensters kann nicht erzeugt werden.") << Narrow(cls);
    EXPECT_FALSE(created) << "the start-up ran without the window's controls: " << Narrow(cls);
    EXPECT_FALSE(terminated) << Narrow(cls);
    // The refused creation must not leave a half-built main window behind.
    EXPECT_EQ(FindWindowW(TfrmGUI::kClassName, nullptr), nullptr) << "a window was left behind: " << Narrow(cls);
  }
  // Across all three rounds no message box was shown, since the error was raised and not reported.
  EXPECT_TRUE(platform.Boxes.empty()) << "the error was reported instead of raised: " << ToUtf8(platform.Boxes.front());
  TakeQuitMessage();
}

}  // namespace
