#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>

#include "installer/window/run/install_run.h"
#include "installer/window/win32/countdown_timer_win32.h"
#include "installer/window/win32/message_loop_win32.h"
#include "installer/window/win32/run_and_wait_win32.h"
#include "installer/window/win32/run_system_win32.h"
#include "installer/window/win32/tests/win32_test_support.h"
#include "sysinfo/errors.h"
#include "sysinfo/win32/platform_win32.h"

namespace {

// The real platform, with every program start it is asked for recorded. With Refuse set the
// programs are not started: each start fails with ERROR_FILE_NOT_FOUND. A SystemDrive, when
// set, stands for %systemdrive% at the start of an expanded text.
class WatchedPlatform : public Win32Platform {
public:
  struct Start {
    std::u16string ApplicationName;
    std::u16string CommandLine;
    std::uint32_t CreationFlags = 0;
    std::uint16_t ShowWindow = 0;
  };
  std::vector<Start> Starts;
  bool Refuse = false;
  std::u16string SystemDrive;

  std::u16string ExpandVariables(const std::u16string& source) override {
    std::u16string text = source;
    const std::u16string variable = u"%systemdrive%";
    if (!SystemDrive.empty() && text.rfind(variable, 0) == 0) text.replace(0, variable.size(), SystemDrive);
    return Win32Platform::ExpandVariables(text);
  }

  ProcessStart StartProcess(const std::u16string& applicationName, const std::u16string& commandLine,
                            std::uint32_t creationFlags, std::uint16_t showWindow) override {
    Starts.push_back({applicationName, commandLine, creationFlags, showWindow});
    if (Refuse) return {nullptr, ERROR_FILE_NOT_FOUND};
    return Win32Platform::StartProcess(applicationName, commandLine, creationFlags, showWindow);
  }
};

// Points the helper's record at a file of a scratch directory for the test's lifetime, on a
// platform of its own: the application is not ending when the test starts.
class RecordedRun : public ::testing::Test {
protected:
  ScratchDirectory scratch{L"run"};
  std::wstring record = scratch.Path() + L"record.txt";
  WatchedPlatform platform;
  ScopedPlatform installed{platform};

  void SetUp() override { SetEnvironmentVariableW(L"KORVEL_HELPER_RECORD", record.c_str()); }
  void TearDown() override { SetEnvironmentVariableW(L"KORVEL_HELPER_RECORD", nullptr); }
  // Command line, priority class, new process group, and the start-up flags and show-window
  // value it was given: the helper's four lines.
  std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileBytes(record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::u16string Helper() { return BuildCommand(U16(HelperPath())); }
};

TEST_F(RecordedRun, ExitCodesComeBackUnchanged) {
  for (const std::uint32_t code : {0u, 18u, 3010u, 1603u, 0xC0000005u}) {
    EXPECT_EQ(StartAndWait(Helper(), FromUtf8(std::to_string(code)), kShowNormal).ExitCode, code) << "exit code " << code;
  }
}

// A watcher started on a new thread, one that has not yet asked for a message and so has no
// message queue, for a program that has already ended. The watcher's wake-up comes at once;
// it must reach the waiter, who only then looks for messages.
struct EarlyWakeUp {
  HANDLE Process = nullptr;
  bool WokenUp = false;
  static DWORD WINAPI Run(void* self) {
    auto* wake = static_cast<EarlyWakeUp*>(self);
    TShellThread watcher;
    watcher.ProcessHandle = wake->Process;
    watcher.WaiterThreadID = GetCurrentThreadId();
    watcher.Start();
    while (!watcher.ProcessEnded) Sleep(10);
    Sleep(100);  // the watcher posts right after it has set ProcessEnded
    MSG message;
    wake->WokenUp = PeekMessageW(&message, nullptr, WM_NULL, WM_NULL, PM_REMOVE) != FALSE;
    return 0;
  }
};

TEST_F(RecordedRun, AWaiterWithoutAMessageQueueYetIsStillWokenWhenTheProgramEnds) {
  const ProcessStart started = platform.StartProcess(u"", Helper() + u" 0", 0, kShowHide);
  ASSERT_TRUE(started.Process);
  EarlyWakeUp wake{reinterpret_cast<HANDLE>(started.Process->Handle())};
  ASSERT_EQ(WaitForSingleObject(wake.Process, 20000), WAIT_OBJECT_0);
  UniqueHandle thread(CreateThread(nullptr, 0, &EarlyWakeUp::Run, &wake, 0, nullptr));
  ASSERT_TRUE(thread);
  ASSERT_EQ(WaitForSingleObject(thread.get(), 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(wake.WokenUp) << "the wake-up was lost: a wait in HandleMessage would never end";
}

TEST_F(RecordedRun, TheCommandLineIsCommandBlankParametersEvenWhenTheyAreEmpty) {
  const struct {
    std::u16string parameters;
    std::u16string expected;
  } rows[] = {{u"", u" "}, {u"3010 0", u" 3010 0"}, {u"/q  /norestart", u" /q  /norestart"}};
  for (const auto& row : rows) {
    DeleteFileW(record.c_str());
    StartAndWait(Helper(), row.parameters, kShowNormal);
    const auto lines = Recorded();
    ASSERT_FALSE(lines.empty()) << "parameters \"" << ToUtf8(row.parameters) << "\"";
    EXPECT_EQ(lines[0], ToUtf8(Helper() + row.expected)) << "parameters \"" << ToUtf8(row.parameters) << "\"";
  }
}

TEST_F(RecordedRun, ProgramsStartInANewProcessGroupAtBelowNormalPriority) {
  EXPECT_EQ(StartAndWait(Helper(), u"7", kShowHide).ExitCode, 7u);
  ASSERT_EQ(platform.Starts.size(), 1u);
  EXPECT_EQ(platform.Starts[0].CreationFlags, 0x4200u);
  EXPECT_EQ(platform.Starts[0].ShowWindow, 0);
  EXPECT_EQ(platform.Starts[0].ApplicationName, u"");
  EXPECT_EQ(ToUtf8(platform.Starts[0].CommandLine), ToUtf8(Helper() + u" 7"));
  // Wine does not give the child a priority class, but it does keep the process group, and the
  // child sees the show-window value as given (STARTF_USESHOWWINDOW is 1).
  const auto lines = Recorded();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "1");
  EXPECT_EQ(lines[3], "1 0");

  // The helper can tell: started without the flag, it reports no new group.
  const ProcessStart plain = platform.StartProcess(u"", Helper(), 0, kShowNormal);
  ASSERT_TRUE(plain.Process);
  WaitForSingleObject(reinterpret_cast<HANDLE>(plain.Process->Handle()), INFINITE);
  const auto plainLines = Recorded();
  ASSERT_EQ(plainLines.size(), 4u);
  EXPECT_EQ(plainLines[2], "0");
  EXPECT_EQ(plainLines[3], "1 1");
}

TEST_F(RecordedRun, AStartedProgramGivesItsExitCodeOnceItHasEnded) {
  const ProcessStart started = platform.StartProcess(u"", Helper() + u" 1603 200", 0, kShowHide);
  ASSERT_TRUE(started.Process);
  EXPECT_EQ(started.Error, 0u);
  const HANDLE process = reinterpret_cast<HANDLE>(started.Process->Handle());
  ASSERT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(started.Process->ExitCode(), 1603u);
  const ProcessStart missing = platform.StartProcess(u"", U16(scratch.Path()) + u"no-such-setup.exe", 0, kShowHide);
  EXPECT_FALSE(missing.Process);
  EXPECT_EQ(missing.Error, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
  const ProcessStart nul = platform.StartProcess(u"", Helper() + std::u16string(1, u'\0') + u" 5", 0, kShowHide);
  EXPECT_FALSE(nul.Process);
  EXPECT_EQ(nul.Error, static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
}

TEST_F(RecordedRun, APathWithBlanksRunsQuoted) {
  const std::wstring folder = scratch.Path() + L"My Tools\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring copy = folder + L"exit with.exe";
  ASSERT_TRUE(CopyFileW(HelperPath().c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(StartAndWait(BuildCommand(U16(copy)), u"5", kShowNormal).ExitCode, 5u);
  const auto lines = Recorded();
  ASSERT_FALSE(lines.empty());
  std::u16string expected = u"\"";
  expected += U16(copy);
  expected += u"\" 5";
  EXPECT_EQ(lines[0], ToUtf8(expected));
}

TEST_F(RecordedRun, SystemProgramsStartFromTheSystemDirectoryWithTheirCommandLineUnchanged) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::wstring directory(system, length);
  // The programs are not really started: the platform records what it was given and fails.
  platform.Refuse = true;
  const struct {
    std::u16string command;
    std::u16string parameters;
    std::wstring application;  // empty: none, the command line names the program
  } rows[] = {
      {BuildCommand(u"C:\\My Setup\\vc.msi"), u"/qn", directory + L"\\msiexec.exe"},
      {u"shutdown.exe", u"-r -f -t 0", directory + L"\\shutdown.exe"},
      {BuildCommand(u"C:\\Setup\\setup.exe"), u"/q", L""},
      {BuildCommand(u"C:\\Setup\\msiexec.exe"), u"/i x.msi", L""},
  };
  for (const auto& row : rows) {
    platform.Starts.clear();
    EXPECT_EQ(StartAndWait(row.command, row.parameters, kShowHide).ExitCode, 0x80070002u);
    ASSERT_EQ(platform.Starts.size(), 1u) << ToUtf8(row.command);
    EXPECT_EQ(ToUtf8(platform.Starts[0].ApplicationName), ToUtf8(U16(row.application))) << ToUtf8(row.command);
    EXPECT_EQ(ToUtf8(platform.Starts[0].CommandLine), ToUtf8(row.command + u" " + row.parameters));
  }
}

TEST_F(RecordedRun, AProgramThatCannotStartIsAFailureWithItsSystemError) {
  const std::u16string missing = U16(scratch.Path()) + u"no-such-setup.exe";
  EXPECT_EQ(StartAndWait(missing, u"", kShowNormal).ExitCode, 0x80070002u);
  EXPECT_EQ(ToUtf8(GetResultText(StartAndWait(missing, u"", kShowNormal).ExitCode, RunTexts{})),
            "Fehlgeschlagen. Fehlercode: 2147942402 (0x80070002)");
}

// The system would start the part before the NUL: here the helper with exit code 0 instead of
// the parameters given.
TEST_F(RecordedRun, ACommandLineWithANulIsNotStarted) {
  const std::u16string nul(1, u'\0');
  const std::pair<std::u16string, std::u16string> rows[] = {{Helper(), u"0" + nul + u" 1603"},
                                                            {Helper() + nul + u"x", u"0"}};
  for (const auto& [command, parameters] : rows) {
    DeleteFileW(record.c_str());
    EXPECT_EQ(StartAndWait(command, parameters, kShowNormal).ExitCode, 0x80070057u);
    EXPECT_EQ(GetFileAttributesW(record.c_str()), INVALID_FILE_ATTRIBUTES) << "the helper ran";
  }
  EXPECT_TRUE(platform.Starts.empty()) << "a start was asked for";
}

TEST_F(RecordedRun, WindowTimersFireWhileWaiting) {
  auto timer = CreatePauseTimer();
  int ticks = 0;
  timer->SetInterval(20);
  timer->SetOnTimer([&](TPauseTimer&) { ++ticks; });
  EXPECT_EQ(StartAndWait(Helper(), u"0 600", kShowNormal).ExitCode, 0u);
  EXPECT_GT(ticks, 0) << "no timer message was handled while waiting";
}

TEST_F(RecordedRun, AQuitDuringTheWaitEndsItWithTheProgramsRealExitCode) {
  auto timer = CreatePauseTimer();
  timer->SetInterval(50);
  timer->SetOnTimer([](TPauseTimer& sender) {
    sender.SetEnabled(false);
    PostQuitMessage(0);
  });
  EXPECT_EQ(StartAndWait(Helper(), u"42 500", kShowNormal).ExitCode, 42u);
  EXPECT_TRUE(Platform::Current().ApplicationTerminating());
}

TEST_F(RecordedRun, AWaitThatBeginsWhileTerminatingReturnsZeroAfterTheProgramEnded) {
  platform.MarkApplicationTerminating();
  EXPECT_TRUE(Platform::Current().ApplicationTerminating());
  EXPECT_EQ(StartAndWait(Helper(), u"42 300", kShowNormal).ExitCode, 0u);
  // The program did run, and it has ended: its record is complete and no longer held.
  EXPECT_EQ(Recorded().size(), 4u);
  EXPECT_TRUE(DeleteFileW(record.c_str()));
}

TEST_F(RecordedRun, ACommandPastItsTimeLimitIsEndedWithEveryProcessItStarted) {
  const std::wstring pidFile = scratch.Path() + L"child.txt";
  SetEnvironmentVariableW(L"KORVEL_HELPER_CHILD", pidFile.c_str());
  const DWORD started = GetTickCount();
  const CommandEnd end = StartAndWait(Helper(), u"0 60000 child", kShowNormal, 1);
  const DWORD took = GetTickCount() - started;
  SetEnvironmentVariableW(L"KORVEL_HELPER_CHILD", nullptr);
  EXPECT_TRUE(end.TimedOut);
  EXPECT_EQ(end.ExitCode, kTimedOutExitCode);
  EXPECT_LT(took, 30000u) << "the wait went on past the limit";
  const std::string pid = ReadFileBytes(pidFile);
  ASSERT_FALSE(pid.empty()) << "the program started no child";
  HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid)));
  if (child) {
    EXPECT_EQ(WaitForSingleObject(child, 5000), WAIT_OBJECT_0) << "the child runs on";
    CloseHandle(child);
  }
  // Within its limit a command ends as it always did.
  const CommandEnd quick = StartAndWait(Helper(), u"7 100", kShowNormal, 30);
  EXPECT_FALSE(quick.TimedOut);
  EXPECT_EQ(quick.ExitCode, 7u);
}

TEST_F(RecordedRun, WaitingLetsTimeAndMessagesPassAndStopsWhenTheApplicationEnds) {
  auto timer = CreatePauseTimer();
  int ticks = 0;
  timer->SetInterval(20);
  timer->SetOnTimer([&](TPauseTimer&) { ++ticks; });
  DWORD started = GetTickCount();
  WaitHandlingMessages(300);
  EXPECT_GE(GetTickCount() - started, 250u);
  EXPECT_GT(ticks, 0) << "no timer message was handled while waiting";
  timer->SetOnTimer([](TPauseTimer& sender) {
    sender.SetEnabled(false);
    PostQuitMessage(0);
  });
  started = GetTickCount();
  WaitHandlingMessages(60000);
  EXPECT_LT(GetTickCount() - started, 30000u);
  EXPECT_TRUE(Platform::Current().ApplicationTerminating());
}

// A window with a fixed list of rows and a log pane kept as plain text.
class ListWindow : public RunWindow, public LogPane {
public:
  std::vector<RunRow> Rows;
  std::vector<std::u16string> Groups;
  std::u16string Log;
  int RowCount() override { return static_cast<int>(Rows.size()); }
  RunRow Row(int index) override { return Rows.at(static_cast<std::size_t>(index)); }
  std::u16string GroupHeader(int group) override { return Groups.at(static_cast<std::size_t>(group)); }
  void DisableControls() override {}
  void StopCountdown() override {}
  void BringToFront() override {}
  void ShowCommandLine(const std::u16string&) override {}
  void ShowError(const std::u16string& caption, const std::u16string& text) override {
    Log += u"[" + caption + u": " + text + u"]";
  }
  int MeasureText(const std::u16string& text) override { return static_cast<int>(text.size()) * 100; }
  bool RebootWhenFinish() override { return false; }
  void Clear() override { Log.clear(); }
  void AddLogText(const std::u16string& text) override { Log += text; }
  void AddLogHeader(const std::u16string& text) override { Log += text; }
  std::u16string PlainText() override { return Log; }
};

TEST_F(RecordedRun, ARunOfRealProgramsLogsEachResultSavesTheLogAndEndsTheApplication) {
  const std::u16string helper = U16(HelperPath());
  const std::u16string missing = U16(scratch.Path()) + u"missing setup.exe";
  ListWindow window;
  window.Groups = {u"Laufzeitbibliotheken", u"Werkzeuge"};
  window.Rows = {RunRow{true, 0, u"Erfolg", helper, u"0", u"0"},
                 RunRow{true, 0, u"Neustart", helper, u"3010", u"0"},
                 RunRow{false, 0, u"Abgewählt", helper, u"5", u"0"},
                 RunRow{true, 1, u"Fehler", helper, u"1603", u"0"},
                 RunRow{true, 1, u"Fehlt", missing, u"/q", u"0"}};
  // The log goes to the scratch directory, taken for the system drive.
  platform.SystemDrive = U16(scratch.Path().substr(0, scratch.Path().size() - 1));
  Win32RunSystem system;
  RunInstallation(window, window, system, RunTexts{});

  const std::u16string expected = u"Laufzeitbibliotheken\r\n"
                                  u"Erfolg: \tFertig\r\n"
                                  u"Neustart: \tFertig (Reboot required)\r\n"
                                  u"\r\n"
                                  u"Werkzeuge\r\n"
                                  u"Fehler: \tFehlgeschlagen. Fehlercode: 1603 (0x00000643)\r\n"
                                  u"Fehlt: \tFehlgeschlagen. Fehlercode: 2147942402 (0x80070002)\r\n";
  EXPECT_EQ(ToUtf8(window.Log), ToUtf8(expected));
  EXPECT_EQ(ReadFileBytes(scratch.Path() + L"ZebLog.txt"), ToUtf8(expected));  // all of it is ASCII
  // The run's last step asks the application to end.
  EXPECT_FALSE(Platform::Current().ApplicationTerminating());
  HandleWaitingMessages();
  EXPECT_TRUE(Platform::Current().ApplicationTerminating());
}

TEST(ShellThread, WakesTheWaiterWithAnEmptyMessageWhenTheProcessEnds) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring line = L"\"" + HelperPath() + L"\" 0 200";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  UniqueHandle process(info.hProcess), thread(info.hThread);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  {
    TShellThread watcher;
    watcher.ProcessHandle = process.get();
    watcher.WaiterThreadID = GetCurrentThreadId();
    EXPECT_FALSE(watcher.ProcessEnded);
    watcher.Start();
    // Only the watcher posts to this thread; wait for its message, for 20 seconds at most.
    bool woken = false;
    const DWORD start = GetTickCount();
    while (!woken && GetTickCount() - start < 20000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_POSTMESSAGE);
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_NULL && message.hwnd == nullptr && message.wParam == 0 && message.lParam == 0) {
          woken = true;
        }
      }
    }
    ASSERT_TRUE(woken) << "no WM_NULL arrived";
    EXPECT_TRUE(watcher.ProcessEnded);
  }
  EXPECT_EQ(WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
}

}  // namespace
