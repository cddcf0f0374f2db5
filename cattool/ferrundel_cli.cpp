#include "cattool/ferrundel_cli.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "cattool/catalog_operations.h"

namespace {

constexpr wchar_t kBanner[] = L"Ferrundel (c) 2026 Korvel-Projekt";

// The system's locale-aware lower case, from kernel32 rather than user32's CharLowerBuffW: a
// static import of user32 would load it, and the DLLs it imports (version.dll among them under
// Wine), before the program's first line could keep the DLL search out of the program's folder.
// Should the mapping fail, the ASCII letters are still lowered, which is all the commands hold.
std::wstring LowerCase(std::wstring text) {
  if (text.empty() || text.size() > INT_MAX) return text;
  const int length = static_cast<int>(text.size());
  std::wstring lowered(text.size(), L'\0');
  if (LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, text.data(), length, lowered.data(), length) == length) {
    return lowered;
  }
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// `text` in `codePage` with `flags`, in `bytes`; false, with `bytes` empty and the system's
// reason in GetLastError, when the system refuses the conversion.
bool Convert(WideCharToMultiByteFn convert, const std::wstring& text, UINT codePage, DWORD flags, std::string& bytes) {
  bytes.clear();
  if (text.size() > INT_MAX) return false;
  const int length = static_cast<int>(text.size());
  const int needed = convert(codePage, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  bytes.resize(static_cast<size_t>(needed));
  const int written = convert(codePage, flags, text.data(), length, bytes.data(), needed, nullptr, nullptr);
  if (written <= 0) {
    bytes.clear();
    return false;
  }
  bytes.resize(static_cast<size_t>(written));
  return true;
}

// The last resort for a line no conversion takes: ASCII as it is, "?" for any other character
// (one for a surrogate pair, as a code page's default character would be).
std::string AsciiOnly(const std::wstring& text) {
  std::string ascii;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    ascii += c < 0x80 ? static_cast<char>(c) : '?';
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
  }
  return ascii;
}

}  // namespace

CatalogOperations SystemCatalogOperations() {
  return CatalogOperations{
      [](const std::wstring& path) { return AddCatalogFile(path); },
      [](const std::wstring& path) { return DeleteCatalogFile(path); },
      [](const std::wstring& path) { return IsDigitallySigned(path); },
  };
}

void RunFerrundel(const std::vector<std::wstring>& arguments, const CatalogOperations& operations,
                  const ReportWriter& write) {
  // The banner goes out before the operation starts: a trust call that hangs or crashes still
  // leaves the console telling which program ran.
  write(kBanner);
  // An empty argument (a lone quote at the end of the line makes one) counts as absent.
  if (arguments.size() < 2 || arguments[0].empty() || arguments[1].empty()) {
    write(L">> Nicht genug Parameter");
    write(L">> /add, /del und /verify gefolgt vom absoluten Dateipfad");
  } else {
    const std::wstring command = LowerCase(arguments[0]);
    const std::wstring& path = arguments[1];
    if (command == L"/add") {
      write(operations.addCatalog(path) ? L">> Erfolgreich!" : L">> Fehlgeschlagen: " + path);
    } else if (command == L"/del") {
      write(operations.deleteCatalog(path) ? L">> Erfolgreich!" : L">> Fehlgeschlagen");
    } else if (command == L"/verify") {
      write(operations.isSigned(path) ? L">> Datei ist Digital Signiert" : L">> Datei ist NICHT Digital Signiert!");
    }
  }
  write(std::wstring());
}

std::string EncodeReportLine(const std::wstring& line, UINT codePage, WideCharToMultiByteFn convert) {
  std::string bytes;
  if (!line.empty()) {
    // Without best fit: a character the code page lacks becomes its default character instead
    // of a look-alike ("\x0101" would print as "a", a fraction slash as a real one). UTF-8 has
    // every character, and Windows refuses the flag for it (Wine does not); so do UTF-7 and a
    // few others, with ERROR_INVALID_FLAGS, and they are asked again without it.
    const DWORD noBestFit = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    bool converted = Convert(convert, line, codePage, noBestFit, bytes);
    if (!converted && noBestFit && GetLastError() == ERROR_INVALID_FLAGS) {
      converted = Convert(convert, line, codePage, 0, bytes);
    }
    if (!converted) bytes = AsciiOnly(line);
  }
  bytes += "\r\n";
  return bytes;
}

void WriteStandardOutput(const std::string& bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 64 * 1024));
    DWORD written = 0;
    if (!WriteFile(output, bytes.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

ReportWriter ConsoleWriter(UINT codePage) {
  return [codePage](const std::wstring& line) { WriteStandardOutput(EncodeReportLine(line, codePage)); };
}
