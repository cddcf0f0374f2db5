/*
 * Win32RunSystem hands each request of the installation run straight to a Windows helper:
 * RunAndWait to StartAndWait, Wait to WaitHandlingMessages, SaveLog to WriteLogFile and
 * ProcessMessages to HandleWaitingMessages.
 */
#include "installer/window/win32/run_system_win32.h"

#include <windows.h>

#include "installer/window/run/log_file.h"
#include "installer/window/win32/message_loop_win32.h"
#include "installer/window/win32/run_and_wait_win32.h"

// PostQuitMessage posts WM_QUIT to the calling thread's own queue, so this ends the application
// only when called on the main thread.
void TerminateApplication() { PostQuitMessage(0); }

CommandEnd Win32RunSystem::RunAndWait(const std::u16string& command, const std::u16string& parameters,
                                      std::uint16_t showWindow, std::uint32_t timeoutSeconds) {
  return StartAndWait(command, parameters, showWindow, timeoutSeconds);
}

void Win32RunSystem::Wait(std::uint32_t milliseconds) { WaitHandlingMessages(milliseconds); }

bool Win32RunSystem::SaveLog(const std::u16string& fileName, const std::u16string& text) {
  return WriteLogFile(fileName, text);
}

void Win32RunSystem::ProcessMessages() { HandleWaitingMessages(); }
