// The start-up sequence with the real windows, the real registry of the Wine prefix and message
// boxes that a second thread reads and answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>

#include "installer/startup/win32/load_screen_win32.h"
#include "installer/startup/win32/start_up_win32.h"
#include "installer/startup/xml_settings.h"
#include "installer/texts/message_table.h"
#include "installer/window/win32/countdown_timer_win32.h"
#include "installer/window/win32/main_window_win32.h"
#include "sysinfo/errors.h"
#include "tests/support/gui_test_support.h"
#include "xml/XMLLibLite.h"

using namespace gui_test;

namespace {

// The start-up is expected to reset SystemSetupInProgress under the first key to 0 and to delete
// the whole tree under the second.
constexpr wchar_t kSetupKey[] = L"SYSTEM\\Setup";
constexpr wchar_t kDwKey[] = L"Software\\Microsoft\\PCHealth\\ErrorReporting\\DW";

// Creates the key when it is missing; a failed ASSERT_EQ only leaves this helper, so the calling
// test goes on.
void WriteSetupFlag(DWORD value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSetupKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"SystemSetupInProgress", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

// Empty when the value is missing or is not a REG_DWORD, so a test can tell a reset to 0 from a
// value that was removed.
std::optional<DWORD> ReadSetupFlag() {
  DWORD value = 0, size = sizeof(value);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kSetupKey, L"SystemSetupInProgress", RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool KeyExists(const wchar_t* subkey) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void CreateKey(const std::wstring& subkey) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The work area of the monitor nearest the window: the bounds the window is expected to take when
// it fills the work area.
RECT WorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

// Looks the key up in the process-wide table, which SetUp fills with the defaults; an unknown key
// gives an empty text.
std::u16string Message(const std::u16string& key) { return MessageTable().TextOf(key); }

class StartUpWindowTest : public ::testing::Test {
protected:
  // Each test starts with the German defaults, the setup flag at 0 and the countdown disabled, so
  // whatever is enabled afterwards was enabled by the start-up. The fake FindPackageFiles ignores
  // the directory and returns the test's files.
  void SetUp() override {
    InitMessageTable();
    WriteSetupFlag(0);
    timer = CreatePauseTimer();
    timer->SetEnabled(false);
    load.Options.AppStartPath = u"C:\\Setup\\";
    load.Countdown = timer.get();
    load.CountdownSeconds = &seconds;
    load.MessageText = Message;
    load.FindPackageFiles = [this](const std::u16string&) { return files; };
    load.LoadPackage = [this](const std::u16string& path, SelectionLists& lists) {
      // A package row is checked only when its path contains "checked": "b-checked.xml" gives a
      // checked row whose id is "b-checked", the path up to its first dot.
      const bool checked = path.find(u"checked") != std::u16string::npos;
      const std::u16string id = path.substr(0, path.find(u'.'));
      lists.AddCommandRow({u"50", u"Werkzeuge", id, u"Paket " + id, u"", u"C:\\x.exe", u"", u"", u"", u"0", checked});
    };
  }
  // The form goes first because it was given the timer through env.Countdown; the table is emptied
  // last, after the window that reads it is gone.
  void TearDown() override {
    form.reset();
    timer.reset();
    TakeQuitMessage();
    FinalizeMessageTable();
  }

  // The XmlSettings views the document's first child, so both are kept as members for as long as
  // the form can read the settings.
  void UseSettings(const char16_t* xml) {
    document = std::make_unique<TXMLFile>();
    ASSERT_TRUE(document->LoadFromText(xml));
    settings = std::make_unique<XmlSettings>(*document->Document.Children.Get(0));
    load.Options.Settings = settings.get();
  }

  // Creates the main window, whose creation runs the start-up; boxes are answered meanwhile.
  std::vector<SeenBox> Start() {
    // Seen returns the boxes in the order they appeared; the debug test relies on that order.
    BoxAnswerer answerer([] { return FindWindowW(TfrmGUI::kClassName, nullptr); });
    GuiEnvironment env;
    env.Countdown = timer.get();
    env.CountdownSeconds = &seconds;
    env.UserText = Message;
    // Terminations are counted here instead of ending the process, so a test can check that the
    // start-up asked for exactly one.
    env.Terminate = [this] { terminations++; };
    // The start-up runs inside the main window's creation handler, so it has run by the time the
    // TfrmGUI constructor returns; messages are then pumped before the boxes are collected.
    env.FormCreate = [this](TfrmGUI& f) { RunLoadScreen(f, load); };
    form = std::make_unique<TfrmGUI>(env);
    Pump(100);
    return answerer.Seen();
  }

  // One counter is shared by the form's environment and the load screen, so a "timer" element's
  // value shows here.
  std::int16_t seconds = 30;
  std::unique_ptr<TPauseTimer> timer;
  LoadScreenServices load;
  std::vector<std::u16string> files;
  std::unique_ptr<TXMLFile> document;
  std::unique_ptr<XmlSettings> settings;
  int terminations = 0;
  std::unique_ptr<TfrmGUI> form;
};

// In silent mode an empty package list ends the run without a box: the window stays hidden, one
// termination is asked for and the countdown stays off.
TEST_F(StartUpWindowTest, SilentWithoutPackagesShowsNothingAndEnds) {
  load.Options.SilentMode = true;
  const auto boxes = Start();
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(timer->Enabled());
}

// Outside silent mode the same case shows one box, with msg_err as its caption and
// msg_err_noelements as its text, while the main window is still hidden.
TEST_F(StartUpWindowTest, WithoutPackagesOneInformationBoxThenTheEnd) {
  const auto boxes = Start();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, L"Fehler");
  EXPECT_EQ(boxes[0].Text, L"Alle Elemente sind schon aktuell!");
  EXPECT_FALSE(boxes[0].OwnerVisible);
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(terminations, 1);
}

// Neither path contains "checked", so both rows are unchecked: the window is shown, the countdown
// is paused and disabled, and the install and pause buttons are disabled.
TEST_F(StartUpWindowTest, AllRowsUncheckedShowsTheWindowWithTheCountdownPausedAndButtonsOff) {
  files = {u"a.xml", u"b.xml"};
  const auto boxes = Start();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(terminations, 0);
  EXPECT_TRUE(timer->Paused());
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(IsWindowEnabled(form->btnInstall));
  EXPECT_FALSE(IsWindowEnabled(form->btnPause));
  EXPECT_EQ(ListView_GetItemCount(form->InstallList), 2);
}

// One checked row is enough to start the countdown and enable both buttons.
TEST_F(StartUpWindowTest, ACheckedRowShowsTheWindowWithTheCountdownRunning) {
  files = {u"a.xml", u"b-checked.xml"};
  Start();
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(timer->Enabled());
  EXPECT_TRUE(IsWindowEnabled(form->btnInstall));
  EXPECT_TRUE(IsWindowEnabled(form->btnPause));
}

// A subkey is created below the error-reporting key, so the check that the key is gone covers the
// deletion of a key that has children.
TEST_F(StartUpWindowTest, SetupInProgressIsResetAndTheWindowTakesTheWorkArea) {
  WriteSetupFlag(1);
  CreateKey(std::wstring(kDwKey) + L"\\DWNoFileCollection");
  files = {u"a-checked.xml"};
  Start();
  EXPECT_EQ(ReadSetupFlag(), std::optional<DWORD>(0));
  EXPECT_FALSE(KeyExists(kDwKey)) << "the error-reporting key tree is deleted";
  RECT bounds;
  GetWindowRect(form->Handle(), &bounds);
  const RECT work = WorkArea(form->Handle());
  EXPECT_EQ(bounds.left, work.left);
  EXPECT_EQ(bounds.top, work.top);
  EXPECT_EQ(bounds.right, work.right);
  EXPECT_EQ(bounds.bottom, work.bottom);
}

// The window is expected to fill the work area only for the row whose value is "1", here with the
// attribute name in upper case. "true", "0" and no settings keep the 980 x 700 client area.
TEST_F(StartUpWindowTest, TheWindowSizeFollowsMaximizedExactly) {
  struct Row {
    const char* name;
    const char16_t* xml;
    bool workArea;
  };
  const Row rows[] = {
      {"no settings", nullptr, false},
      {"maximized true", u"<settings maximized=\"true\"/>", false},
      {"maximized 0", u"<settings maximized=\"0\"/>", false},
      {"maximized 1", u"<settings MAXIMIZED=\"1\"/>", true},
  };
  files = {u"a-checked.xml"};
  for (const Row& row : rows) {
    // Each round destroys the previous window first, so only one window of the class exists when
    // the answerer looks for it. Settings are cleared so the "no settings" row does not inherit
    // the previous row's document.
    form.reset();
    load.Options.Settings = nullptr;
    if (row.xml) UseSettings(row.xml);
    Start();
    RECT client, bounds;
    GetClientRect(form->Handle(), &client);
    GetWindowRect(form->Handle(), &bounds);
    const RECT work = WorkArea(form->Handle());
    if (row.workArea) {
      EXPECT_EQ(bounds.right - bounds.left, work.right - work.left) << row.name;
      EXPECT_EQ(bounds.bottom - bounds.top, work.bottom - work.top) << row.name;
    } else {
      EXPECT_EQ(client.right, 980) << row.name;
      EXPECT_EQ(client.bottom, 700) << row.name;
    }
  }
}

// Without settings the caption stays the design caption; a title attribute replaces it with the
// title and a suffix in parentheses.
TEST_F(StartUpWindowTest, CaptionIsTheDesignCaptionOrTheSettingsTitleWithTheSuffix) {
  files = {u"a-checked.xml"};
  Start();
  EXPECT_EQ(Text(form->Handle()), TfrmGUI::kDesignCaption);
  form.reset();
  UseSettings(u"<settings title=\"Updates B\u00fcro\"/>");
  Start();
  EXPECT_EQ(Text(form->Handle()), L"Updates B\u00fcro (korvel.example.org)");
}

// A set element without a checked attribute unchecks its row in both list views. The test expects
// the countdown to stop and the pause button to be disabled, even though row 0 stays checked.
TEST_F(StartUpWindowTest, ASetWithoutCheckedUnchecksTheRowAndStopsTheCountdown) {
  files = {u"a-checked.xml", u"b-checked.xml"};
  UseSettings(u"<settings><set component=\"b-checked\"/></settings>");
  Start();
  ASSERT_EQ(ListView_GetItemCount(form->InstallList), 2);
  EXPECT_TRUE(Checked(form->InstallList, 0));
  EXPECT_FALSE(Checked(form->InstallList, 1));
  EXPECT_FALSE(Checked(form->InstallListDetail, 1));
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(IsWindowEnabled(form->btnPause));
}

// seconds starts at 12, so the expected 30 can only come from the element's value "$1E".
// enabled="0" turns the countdown and the pause button off, but the install button stays enabled.
TEST_F(StartUpWindowTest, ATimerElementSetsTheCountAndCanSwitchTheCountdownOff) {
  files = {u"a-checked.xml"};
  UseSettings(u"<settings><timer value=\"$1E\" enabled=\"0\"/></settings>");
  seconds = 12;
  Start();
  EXPECT_EQ(seconds, 30);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_FALSE(IsWindowEnabled(form->btnPause));
  EXPECT_TRUE(IsWindowEnabled(form->btnInstall));
}

// In debug mode step 1 is reported while the window is hidden and step 2 after it is shown. With
// no packages, the "nothing to install" box comes between the two, and the run still ends with one
// termination.
TEST_F(StartUpWindowTest, DebugBoxesComeInOrderAroundTheDecision) {
  load.Options.DebugMode = true;
  files = {u"a-checked.xml"};
  auto boxes = Start();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Caption, L"Korvel");
  EXPECT_EQ(boxes[0].Text, L"Init Step 1 passed! AppStartPath = C:\\Setup\\");
  EXPECT_FALSE(boxes[0].OwnerVisible);
  EXPECT_EQ(boxes[1].Caption, L"Korvel");
  EXPECT_EQ(boxes[1].Text, L"Init Step 2 Passed");
  EXPECT_TRUE(boxes[1].OwnerVisible) << "step 2 comes after the window is shown";

  form.reset();
  files.clear();
  boxes = Start();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Text, L"Init Step 1 passed! AppStartPath = C:\\Setup\\");
  EXPECT_EQ(boxes[1].Text, L"Alle Elemente sind schon aktuell!");
  EXPECT_EQ(boxes[2].Text, L"Init Step 2 Passed");
  EXPECT_EQ(terminations, 1);
}

}  // namespace
