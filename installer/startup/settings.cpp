#include "installer/startup/settings.h"

#include <memory>
#include <stdexcept>

#include "installer/startup/run_options.h"
#include "sysinfo/errors.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

namespace {

std::unique_ptr<TXMLFile> settingsDocument;
std::unique_ptr<TXMLFile> translationDocument;

}  // namespace

std::vector<std::u16string> SettingsCandidates() {
  return {AppStartPath() + u"Korvel.XML", ExpandEnvironment(u"%systemdrive%\\Korvel.XML"),
          ExpandEnvironment(u"%windir%\\Korvel.XML"), ExpandEnvironment(u"%windir%\\system32\\Korvel.XML")};
}

bool LoadSettingsDocument(TXMLFile& document, const std::vector<std::u16string>& candidates) {
  // A document's text is empty exactly when it holds no node, so that is asked directly: writing
  // the text out costs the square of the nesting depth, gigabytes for a settings file of a few
  // hundred kilobytes that nests deeply.
  for (const std::u16string& candidate : candidates) {
    if (document.Document.HasChildren()) break;
    try {
      document.LoadFromFile(candidate);
    } catch (const KorvelError&) {
      // Locked or unreadable: as if it were not there.
    }
  }
  return document.Document.HasChildren();
}

void InitLoadScreenModule() {
  translationDocument = std::make_unique<TXMLFile>();
  settingsDocument = std::make_unique<TXMLFile>();
  LoadSettingsDocument(*settingsDocument, SettingsCandidates());
  ReadSwitches(Platform::Current().CommandLineArguments(), RunOptions);
  if (TXMLNode* element = SettingsElement()) {
    if (element->Attributes.ValueOf(u"RebootWhenFinish", u"0") == u"1") RunOptions.RebootWhenFinish = true;
    if (element->Attributes.ValueOf(u"RequireIntegrity", u"0") == u"1") RunOptions.RequireIntegrity = true;
    for (int i = 0; i < element->ChildCount(); ++i) {
      TXMLNode* child = element->Children.Get(i);
      if (Platform::Current().LowerCase(child->Name) == u"run") ReadRunElement(child, RunOptions.Policy);
    }
  }
}

void FinalizeLoadScreenModule() {
  settingsDocument.reset();
  translationDocument.reset();
}

TXMLNode* SettingsElement() { return settingsDocument ? settingsDocument->Document.Children.Get(0) : nullptr; }

TXMLFile& TranslationDocument() {
  if (!translationDocument) throw std::logic_error("translation document not created");
  return *translationDocument;
}
