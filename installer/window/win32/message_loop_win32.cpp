#include "installer/window/win32/message_loop_win32.h"

#include <windows.h>

#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

bool ApplicationTerminating() { return Platform::Current().ApplicationTerminating(); }

void HandleMessage() {
  MSG message;
  if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      Platform::Current().MarkApplicationTerminating();
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  } else {
    WaitMessage();
  }
}

void ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      Platform::Current().MarkApplicationTerminating();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void ReportException(const std::exception& error) {
  const KorvelError* korvel = dynamic_cast<const KorvelError*>(&error);
  const std::u16string text = korvel ? korvel->Message() : FromUtf8(error.what());
  Platform::Current().ShowMessage(0, text, u"Fehler", MB_OK | MB_ICONERROR);
}
