/*
 * Reads each *.xml file directly in the translation folder beside the program into one shared
 * document. It keeps only files whose root carries type "translation" and the user's language id
 * in decimal, and applies them in listing order. A file's messages element feeds ApplyMessages,
 * which replaces message table texts by lowered id. Its components element feeds ApplyComponents,
 * which sets descriptions and group headers in the main and detail views. Later files overwrite
 * what earlier ones set, and the button captions are read from the message table once every file
 * is done.
 */
#include "installer/startup/translations.h"

#include <unordered_map>
#include <vector>

#include "installer/startup/file_search.h"
#include "installer/startup/run_options.h"
#include "installer/startup/settings.h"
#include "installer/texts/message_table.h"
#include "installer/window/model/selection_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/number_text.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

namespace {

// Rows of a view by lowered id, in index order.
std::unordered_map<std::u16string, std::vector<int>> RowsByLoweredId(const ListModel& view) {
  Platform& platform = Platform::Current();
  std::unordered_map<std::u16string, std::vector<int>> rows;
  // Ids are lowered so an item id matches in any case. One id may map to several rows, and each of
  // them is changed.
  for (int i = 0; i < view.Count(); ++i) rows[platform.LowerCase(view.Row(i).Id())].push_back(i);
  return rows;
}

bool IsItem(TXMLNode* node) { return Platform::Current().LowerCase(node->Name) == u"item"; }

void ApplyMessages(TXMLNode* messages) {
  Platform& platform = Platform::Current();
  for (int i = 0; i < messages->ChildCount(); ++i) {
    TXMLNode* item = messages->Children.Get(i);
    if (!IsItem(item)) continue;
    const std::u16string id = platform.LowerCase(item->Attributes.ValueOf(u"id", u""));
    if (id.empty()) continue;
    const std::u16string value = item->Attributes.ValueOf(u"value", u"");
    // An empty value would blank a text, so it is skipped and the current text stays.
    if (value.empty()) continue;
    MessageTable().Replace(id, value);
  }
}

void ApplyComponents(TXMLNode* components, SelectionLists& lists) {
  Platform& platform = Platform::Current();
  // Both maps are built once, and only sub-items and headers change below, so the row indices stay
  // valid for every item.
  const auto mainRows = RowsByLoweredId(lists.InstallList);
  const auto detailRows = RowsByLoweredId(lists.InstallListDetail);
  for (int i = 0; i < components->ChildCount(); ++i) {
    TXMLNode* item = components->Children.Get(i);
    if (!IsItem(item)) continue;
    const std::u16string id = platform.LowerCase(item->Attributes.ValueOf(u"id", u""));
    if (id.empty()) continue;
    const std::u16string desc = item->Value.GetText();
    const std::u16string group = item->Attributes.ValueOf(u"group", u"");
    if (const auto found = mainRows.find(id); found != mainRows.end()) {
      for (int row : found->second) {
        const int number = lists.InstallList.Row(row).Group;
        // A row without a group keeps having none; the group numbers agree in both views.
        if (!group.empty() && number >= 0) {
          // The bounds checks keep a group number taken from the main view from indexing past the
          // headers either view actually has.
          if (number < lists.InstallList.GroupCount()) lists.InstallList.SetGroupHeader(number, group);
          if (number < lists.InstallListDetail.GroupCount()) lists.InstallListDetail.SetGroupHeader(number, group);
        }
        if (!desc.empty()) lists.InstallList.SetSubItem(row, SubItem::Desc, desc);
      }
    }
    // Detail rows only take the description, because headers were already renamed through the main
    // rows. An id present only in the detail view therefore renames no group.
    if (desc.empty()) continue;
    if (const auto found = detailRows.find(id); found != detailRows.end())
      for (int row : found->second) lists.InstallListDetail.SetSubItem(row, SubItem::Desc, desc);
  }
}

}  // namespace

void ApplyTranslationFiles(SelectionLists& lists) {
  // Decimal text without padding, so for 1031 the lcid must read exactly "1031". Values such as
  // "0x407" or " 1031" never match.
  const std::u16string language = DecimalText(static_cast<std::uint32_t>(UserLanguage().LanguageID));
  TXMLFile& document = TranslationDocument();
  std::vector<std::u16string> files;
  FindFiles(AppStartPath() + u"translation", false, files, u"*.xml");
  for (const std::u16string& file : files) {
    try {
      // A false load or a thrown KorvelError skips the file, and the same document is loaded again
      // for the next file.
      if (!document.LoadFromFile(file)) continue;
    } catch (const KorvelError&) {
      continue;  // unreadable: not a translation
    }
    TXMLNode* root = document.Document.Children.Get(0);
    if (root == nullptr) continue;
    if (root->Attributes.ValueOf(u"type", u"") != u"translation") continue;
    if (root->Attributes.ValueOf(u"lcid", u"") != language) continue;
    if (TXMLNode* messages = root->Children.Find(u"messages")) ApplyMessages(messages);
    if (TXMLNode* components = root->Children.Find(u"components")) ApplyComponents(components, lists);
  }
  const TMessageTable& texts = MessageTable();
  // Set even when no file applied, so the captions always show the table's current texts.
  lists.SetCaptions(texts.Text(MessageKey::All), texts.Text(MessageKey::Inst), texts.Text(MessageKey::Pause));
}
