// The application's message steps on the main thread, and what becomes of an error that no
// caller can take.
#pragma once

#include <exception>

// True once the application has been asked to end: a WM_QUIT went through HandleMessage or
// ProcessMessages (the main window posts one when it closes). The state belongs to the
// installed platform (Platform::ApplicationTerminating).
bool ApplicationTerminating();
// Handles one message of the calling thread's queue; when none is waiting, sleeps until one
// arrives. A WM_QUIT is consumed and marks the application as terminating.
void HandleMessage();
// Handles every message that is waiting, then returns; never sleeps.
void ProcessMessages();

// Reports an error that no caller can take (an error inside a timer tick, for instance): its
// message in a message box captioned "Fehler" (Platform::ShowMessage, no owner).
void ReportException(const std::exception& error);
