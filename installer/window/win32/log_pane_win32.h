// The log pane: a read-only rich edit control right of the splitter. The installation run writes
// its lines into it (plain text in black, group headers bold, underlined and blue) and saves its
// plain text as the installation log; a click on a row shows the row's description in it.
#pragma once

#include <windows.h>

#include <string>

#include "installer/window/run/install_run.h"

// The rich edit's window class. Its library (msftedit.dll, else riched20.dll) is loaded from the
// system directory on the first call and kept for the process; raises a KorvelError (EOSError)
// when neither can be loaded.
const wchar_t* RichEditClass();

// LogPane on the rich edit control Log, which its owner creates (of class RichEditClass()).
// Every operation acts on the control as it is; the text goes in as the control shows it, with
// U+FFFD for a NUL.
class RichEditLogPane : public LogPane {
public:
  HWND Log = nullptr;

  // ---- LogPane ----
  void Clear() override;
  void AddLogText(const std::u16string& text) override;
  void AddLogHeader(const std::u16string& text) override;
  // The control's text with CR LF line ends; empty when it has none.
  std::u16string PlainText() override;

private:
  void AppendLog(const std::u16string& text, bool header);
};
