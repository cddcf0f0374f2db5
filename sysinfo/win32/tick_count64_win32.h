// GetTickCount64 for the 32-bit programs, which also start on Windows XP: the static winpthread
// library calls GetTickCount64 (Windows Vista and later) through its import slot, and
// tick_count64_win32.cpp defines that slot in the program itself, pointing at TickCount64.
#pragma once

#include <windows.h>

// The system's GetTickCount64 where kernel32 has it (looked up on the first call); elsewhere
// ExtendedTickCount. Every call takes the same of the two, so the count never jumps between them.
ULONGLONG WINAPI TickCount64();

// GetTickCount carried on in 64 bits past its wrap, monotonic across threads. A wrap is seen
// when the process reads the count at least once in every 49.7 days. Counts from GetTickCount's
// value at the first call, which is the time since start-up unless that exceeds 49.7 days.
ULONGLONG ExtendedTickCount();
