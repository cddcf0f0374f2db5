/*
 * Keeps each message's key and German default in one table ordered like MessageKey. It fills and
 * empties the process-wide TMessageTable from that table, finds texts by exact key, and fills
 * placeholder values into a text in one left-to-right pass.
 */
#include "installer/texts/message_table.h"

#include <string_view>

namespace {

struct Entry {
  const char16_t* Key;
  const char16_t* Default;
};

// The order must match MessageKey, because Text indexes texts_ by the enumerator and KeyName and
// DefaultText index this table by it. The array's size makes an extra entry a compile error.
constexpr Entry kEntries[kMessageCount] = {
    {u"msg_all", u"Alle"},
    {u"msg_pause", u"Pause"},
    {u"msg_inst", u"Installieren"},
    {u"msg_fin", u"Fertig"},
    {u"msg_err", u"Fehler"},
    {u"msg_err_failed", u"Fehlgeschlagen. Fehlercode:"},
    {u"msg_err_noelements", u"Alle Elemente sind schon aktuell!"},
    {u"msg_err_hash", u"Nicht gestartet: Die SHA-256-Prüfsumme stimmt nicht. Erwartet: %expected%, gefunden: %found%"},
    {u"msg_err_signer", u"Nicht gestartet: Die Signatur stimmt nicht. Erwartet: %expected%, gefunden: %found%"},
    {u"msg_err_timeout", u"Abgebrochen: nach %seconds% Sekunden nicht beendet (Zeitlimit)"},
    {u"msg_wait_busy", u"Eine andere Installation läuft. Neuer Versuch in %seconds% Sekunden (%try% von %tries%)"},
    {u"msg_err_restart_pending", u"Nichts wurde gestartet: Ein Neustart des Computers steht aus (%marks%)."},
};

// The one initial caption that is not the default of its message.
constexpr char16_t kChkAllInitialCaption[] = u"Alles";

}  // namespace

// At each position the first filling in list order whose placeholder starts there is replaced;
// otherwise one character is copied. For example, "%try% von %tries%" with %try% as "2" and
// %tries% as "3" gives "2 von 3", and a placeholder with no filling stays as it is.
std::u16string FillIn(const std::u16string& text, std::initializer_list<Filling> fillings) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Filling* hit = nullptr;
    for (const Filling& filling : fillings) {
      if (std::u16string_view(text).substr(at).starts_with(filling.Placeholder)) {
        hit = &filling;
        break;
      }
    }
    if (hit) {
      out += hit->Value;
      at += std::char_traits<char16_t>::length(hit->Placeholder);
    } else {
      out += text[at++];
    }
  }
  return out;
}

void TMessageTable::SetDefaults() {
  for (int i = 0; i < kMessageCount; ++i) texts_[static_cast<std::size_t>(i)] = kEntries[i].Default;
}

void TMessageTable::Clear() {
  for (auto& text : texts_) text.clear();
}

// A linear search with a case-sensitive comparison, so "MSG_FIN" names no text.
int TMessageTable::IndexOf(const std::u16string& key) {
  for (int i = 0; i < kMessageCount; ++i) {
    if (key == kEntries[i].Key) return i;
  }
  return -1;
}

bool TMessageTable::Replace(const std::u16string& key, const std::u16string& text) {
  const int i = IndexOf(key);
  if (i < 0) return false;
  texts_[static_cast<std::size_t>(i)] = text;
  return true;
}

std::u16string TMessageTable::TextOf(const std::u16string& key) const {
  const int i = IndexOf(key);
  return i < 0 ? std::u16string() : texts_[static_cast<std::size_t>(i)];
}

// An enumerator value outside the table gives an empty key instead of reading past kEntries.
const char16_t* TMessageTable::KeyName(MessageKey key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kMessageCount ? kEntries[i].Key : u"";
}

const char16_t* TMessageTable::DefaultText(MessageKey key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kMessageCount ? kEntries[i].Default : u"";
}

// The buttons' captions come from the built-in defaults in kEntries, not from texts_, so Replace
// and translations never change them.
const char16_t* TMessageTable::InitialCaption(CaptionedControl control) {
  switch (control) {
    case CaptionedControl::ChkAll: return kChkAllInitialCaption;
    case CaptionedControl::BtnInstall: return DefaultText(MessageKey::Inst);
    case CaptionedControl::BtnPause: return DefaultText(MessageKey::Pause);
  }
  return u"";
}

// A function-local static, built on the first call; its texts stay empty until InitMessageTable.
TMessageTable& MessageTable() {
  static TMessageTable table;
  return table;
}

void InitMessageTable() { MessageTable().SetDefaults(); }

void FinalizeMessageTable() { MessageTable().Clear(); }
