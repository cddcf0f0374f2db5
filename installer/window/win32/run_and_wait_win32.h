// Starting a program and waiting for it while the window stays responsive: StartAndWait and its
// watcher thread TShellThread, the only place where Korvel uses a second thread. The program
// is started through the seam (Platform::StartProcess).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "installer/window/run/install_run.h"
#include "sysinfo/win32/unique_handle.h"

// Creation flags of every started program: a new process group at below-normal priority.
inline constexpr DWORD kRunCreationFlags = CREATE_NEW_PROCESS_GROUP | BELOW_NORMAL_PRIORITY_CLASS;  // 0x4200

// Watches one process on a thread of its own. Created suspended; Start lets it run. When the
// process has ended it sets ProcessEnded and posts WM_NULL to WaiterThreadID, so that a waiter
// asleep in HandleMessage wakes up at once. Destruction waits until the thread has ended,
// which is when the process has ended.
class TShellThread {
public:
  // Raises KorvelError of kind "EThread" when the system refuses the thread.
  TShellThread();
  ~TShellThread();
  TShellThread(const TShellThread&) = delete;
  TShellThread& operator=(const TShellThread&) = delete;

  // Called on the waiting thread (WaiterThreadID), which it gives a message queue if it has none.
  void Start();

  HANDLE ProcessHandle = nullptr;  // not owned; set before Start
  DWORD WaiterThreadID = 0;        // set before Start
  DWORD TimeoutMs = INFINITE;      // how long the process may run; set before Start
  // Set when the watch ended, because the process ended or its time passed (TimedOut then).
  std::atomic<bool> ProcessEnded{false};
  std::atomic<bool> TimedOut{false};

protected:
  void Execute();

private:
  static DWORD WINAPI ThreadMain(void* self);
  UniqueHandle thread_;
  bool started_ = false;
};

// Starts command + " " + parameters (the blank is there even for empty parameters) with the
// show-window value, a new process group and below-normal priority, and waits until it ends.
// With a time limit (timeoutSeconds, 0: none) the program starts suspended inside a job object of
// its own, so that every process it starts belongs to the job too, and when the limit passes the
// whole job is ended with kTimedOutExitCode (TimedOut). Where the job cannot take the program
// (Korvel itself runs in a job that allows no other before Windows 8), only the program itself
// is ended; a process that broke away from the job is out of reach either way.
// A command that begins with a system program's bare name (SystemProgramOf) starts that program
// from the system directory; the command line stays as it is.
// Window messages are handled meanwhile, and Platform::ApplicationTerminating is looked at
// between them. Gives the exit code, unchanged. A command
// that cannot be started gives its system error as a result code (0x8007xxxx, see
// ResultFromSystemError), never 0; a command line that holds a NUL is not started and gives
// the result of ERROR_INVALID_PARAMETER (0x80070057). A wait that begins while the application is terminating
// returns 0 once the program has ended.
CommandEnd StartAndWait(const std::u16string& command, const std::u16string& parameters, std::uint16_t showWindow,
                        std::uint32_t timeoutSeconds = 0);

// Lets milliseconds pass on the main thread while its window messages are handled; returns early
// once the application is ending.
void WaitHandlingMessages(std::uint32_t milliseconds);
