// The installation run's system on Windows: RunAndWait, the message steps, the log file writer
// and the end of the application.
#pragma once

#include <string>

#include "installer/window/run/install_run.h"

// Ends the application the way closing its main window does: a WM_QUIT for the main thread's
// message loop, which marks it as terminating when handled.
void TerminateApplication();

class Win32RunSystem : public RunSystem {
public:
  CommandEnd RunAndWait(const std::u16string& command, const std::u16string& parameters, std::uint16_t showWindow,
                        std::uint32_t timeoutSeconds) override;
  void Wait(std::uint32_t milliseconds) override;
  bool SaveLog(const std::u16string& fileName, const std::u16string& text) override;
  void ProcessMessages() override;
  void Terminate() override { TerminateApplication(); }
};
