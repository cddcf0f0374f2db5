#include "installer/window/win32/run_and_wait_win32.h"

#include <algorithm>
#include <memory>

#include "installer/window/run/command_line.h"
#include "installer/window/run/result_text.h"
#include "installer/window/win32/message_loop_win32.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "sysinfo/win32/system_library_win32.h"
#include "sysinfo/win32/win32_text.h"

TShellThread::TShellThread() {
  thread_.reset(CreateThread(nullptr, 0, &TShellThread::ThreadMain, this, CREATE_SUSPENDED, nullptr));
  if (!thread_) throw KorvelError(u"EThread", u"Fehler beim Erzeugen des Threads: " + SystemErrorText(GetLastError()));
}

TShellThread::~TShellThread() {
  // A watcher that never started has no process to wait for: with no handle its body ends at once.
  if (!started_) {
    ProcessHandle = nullptr;
    ResumeThread(thread_.get());
  }
  WaitForSingleObject(thread_.get(), INFINITE);
}

void TShellThread::Start() {
  if (started_) return;
  started_ = true;
  // A message posted to a thread that has no message queue yet is refused, and a program that
  // ends at once would leave its waiter asleep in HandleMessage for good. Asking for a message
  // makes the system create the queue of the calling thread, the waiter.
  MSG message;
  PeekMessageW(&message, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
  ResumeThread(thread_.get());
}

DWORD WINAPI TShellThread::ThreadMain(void* self) {
  static_cast<TShellThread*>(self)->Execute();
  return 0;
}

void TShellThread::Execute() {
  if (ProcessHandle && WaitForSingleObject(ProcessHandle, TimeoutMs) == WAIT_TIMEOUT) TimedOut = true;
  ProcessEnded = true;
  if (WaiterThreadID) PostThreadMessageW(WaiterThreadID, WM_NULL, 0, 0);
}

CommandEnd StartAndWait(const std::u16string& command, const std::u16string& parameters, std::uint16_t showWindow,
                        std::uint32_t timeoutSeconds) {
  const std::u16string line = command + u" " + parameters;
  // The system would start what comes before the NUL, with other parameters or another program.
  if (HoldsNul(line)) return {ResultFromSystemError(ERROR_INVALID_PARAMETER)};

  // Searched for by name, a system program would be taken from Korvel's own folder first. With
  // redirection off, the system directory is the native one, as the search by name found it.
  std::u16string application;
  const std::u16string program = SystemProgramOf(command);
  if (!program.empty()) {
    const std::wstring directory = SystemDirectory();
    if (directory.empty()) return {ResultFromSystemError(ERROR_PATH_NOT_FOUND)};
    application = U(directory.c_str(), directory.size()) + u"\\" + program;
  }

  // A limited command runs in a job of its own, which it joins before its first instruction.
  UniqueHandle job(timeoutSeconds > 0 ? CreateJobObjectW(nullptr, nullptr) : nullptr);
  const DWORD flags = kRunCreationFlags | (job ? CREATE_SUSPENDED : 0);
  // Declared before the watcher, the program's handles are closed only after it is gone.
  ProcessStart started = Platform::Current().StartProcess(application, line, flags, showWindow);
  if (!started.Process) {
    // A program that never ran has not succeeded: its system error becomes the result.
    return {started.Error != 0 ? ResultFromSystemError(started.Error) : static_cast<std::uint32_t>(E_FAIL)};
  }
  const HANDLE process = reinterpret_cast<HANDLE>(started.Process->Handle());
  if (job && !AssignProcessToJobObject(job.get(), process)) job.reset();
  if (flags & CREATE_SUSPENDED) started.Process->Resume();

  auto watcher = std::make_unique<TShellThread>();
  watcher->ProcessHandle = process;
  watcher->ProcessEnded = false;
  watcher->WaiterThreadID = GetCurrentThreadId();
  if (timeoutSeconds > 0) {
    watcher->TimeoutMs = static_cast<DWORD>(std::min<std::uint64_t>(std::uint64_t{timeoutSeconds} * 1000, INFINITE - 1));
  }
  watcher->Start();

  for (;;) {
    if (Platform::Current().ApplicationTerminating()) return {};
    HandleMessage();
    if (Platform::Current().ApplicationTerminating() || watcher->ProcessEnded) break;
  }
  const bool timedOut = watcher->TimedOut;
  if (timedOut) {
    if (job) TerminateJobObject(job.get(), kTimedOutExitCode);
    else TerminateProcess(process, kTimedOutExitCode);
    WaitForSingleObject(process, 30000);
  }
  watcher.reset();
  if (timedOut) return {kTimedOutExitCode, true};
  return {started.Process->ExitCode()};
}

void WaitHandlingMessages(std::uint32_t milliseconds) {
  const DWORD started = GetTickCount();
  for (;;) {
    HandleWaitingMessages();
    if (Platform::Current().ApplicationTerminating()) return;
    const DWORD passed = GetTickCount() - started;
    if (passed >= milliseconds) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
  }
}
