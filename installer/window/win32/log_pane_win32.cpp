/*
 * Implements the log pane on a rich edit control. RichEditClass loads the control's library once.
 * AppendLog moves the caret to the end, sets the character format for what follows and inserts the
 * text there. PlainText reads the whole text back with CR LF line ends.
 */
#include "installer/window/win32/log_pane_win32.h"

#include <richedit.h>

#include "sysinfo/errors.h"
#include "sysinfo/win32/system_library_win32.h"
#include "sysinfo/win32/unique_handle.h"
#include "sysinfo/win32/win32_text.h"

// The rich edit's library, loaded once from the system directory and kept for the process.
const wchar_t* RichEditClass() {
  // Both are static, so the library stays loaded for the process. After a failed load the class
  // name stays null and the next call tries again.
  static UniqueLibrary library;
  static const wchar_t* className = nullptr;
  if (!className) {
    // msftedit.dll is tried first, and riched20.dll is the fallback.
    if ((library = LoadSystemLibrary(L"msftedit.dll"))) className = MSFTEDIT_CLASS;
    else if ((library = LoadSystemLibrary(L"riched20.dll"))) className = RICHEDIT_CLASSW;
    else throw KorvelError(u"EOSError", u"Das Steuerelement für das Protokoll kann nicht geladen werden.");
  }
  return className;
}

// ---- LogPane ----

void RichEditLogPane::Clear() { SetWindowTextW(Log, L""); }

void RichEditLogPane::AppendLog(const std::u16string& text, bool header) {
  const int end = GetWindowTextLengthW(Log);
  // An empty selection at the end makes the format and the replacement apply only to the new text.
  SendMessageW(Log, EM_SETSEL, end, end);
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_BOLD | CFM_UNDERLINE | CFM_COLOR;
  format.dwEffects = header ? (CFE_BOLD | CFE_UNDERLINE) : 0;
  format.crTextColor = header ? RGB(0, 0, 255) : RGB(0, 0, 0);
  // With an empty selection, SCF_SELECTION sets the format that the text inserted there takes.
  SendMessageW(Log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageW(Log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(W(WindowText(text))));
}

void RichEditLogPane::AddLogText(const std::u16string& text) { AppendLog(text, false); }
void RichEditLogPane::AddLogHeader(const std::u16string& text) { AppendLog(text, true); }

std::u16string RichEditLogPane::PlainText() {
  GETTEXTLENGTHEX lengthQuery{GTL_USECRLF | GTL_NUMCHARS, 1200};
  // The length is counted in characters with each line end as CR LF, matching the GT_USECRLF text
  // read below.
  const LRESULT length = SendMessageW(Log, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
  if (length <= 0) return {};
  // The extra character holds the terminating NUL that EM_GETTEXTEX writes.
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  GETTEXTEX query{};
  query.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  query.flags = GT_USECRLF;
  query.codepage = 1200;
  const LRESULT copied = SendMessageW(Log, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query),
                                      reinterpret_cast<LPARAM>(buffer.data()));
  // copied is the number of characters written; a result of zero or less gives an empty string.
  return U(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}
