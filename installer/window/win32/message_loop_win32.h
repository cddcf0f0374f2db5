// The application's message steps on the main thread, and what becomes of an error that no
// caller can take.
#pragma once

#include <exception>

// A WM_QUIT that goes through HandleMessage or HandleWaitingMessages (the main window posts one
// when it closes) marks the application as ending: Platform::ApplicationTerminating.
//
// Handles one message of the calling thread's queue; when none is waiting, sleeps until one
// arrives. A WM_QUIT is consumed and marks the application as terminating.
void HandleMessage();
// Handles every message that is waiting, then returns; never sleeps.
void HandleWaitingMessages();

// Reports an error that no caller can take (an error inside a timer tick, for instance): its
// message in a message box captioned "Fehler" (Platform::ShowMessage, no owner).
void ReportException(const std::exception& error);
