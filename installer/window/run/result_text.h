// A row's result as the log shows it, and the result code that stands for a system error.
#pragma once

#include <cstdint>
#include <string>

#include "installer/texts/message_table.h"

// The texts of the message table that the run reads. The window fills them from its message
// table when the run starts; the defaults are the table's built-in German ones.
struct RunTexts {
  std::u16string Finished = TMessageTable::DefaultText(MessageKey::Fin);
  std::u16string FailedPrefix = TMessageTable::DefaultText(MessageKey::ErrFailed);
  std::u16string HashMismatch = TMessageTable::DefaultText(MessageKey::ErrHash);
  std::u16string SignerMismatch = TMessageTable::DefaultText(MessageKey::ErrSigner);
  std::u16string TimedOut = TMessageTable::DefaultText(MessageKey::ErrTimeout);
  std::u16string BusyWaiting = TMessageTable::DefaultText(MessageKey::WaitBusy);
  std::u16string RestartPending = TMessageTable::DefaultText(MessageKey::ErrRestartPending);
};

// Status text of one command's exit code: the success text for 0 and 18, the success text and
// " (Reboot required)" for 3010, otherwise the failure prefix, " ", the code in unsigned decimal
// and " (0x", its eight hexadecimal digits, ")".
std::u16string GetResultText(std::uint32_t exitCode, const RunTexts& texts);

// The 32-bit result code for a system error: 8007 in the high half, the error's low 16 bits
// below it (error 2 gives 0x80070002). An error of 0 stays 0. A row whose program cannot be
// started ends with it (StartAndWait, installer/window/win32/run_and_wait_win32.h).
std::uint32_t ResultFromSystemError(std::uint32_t error);
