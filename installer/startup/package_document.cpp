#include "installer/startup/package_document.h"

#include <utility>

#include "installer/startup/package_loader.h"
#include "installer/startup/placeholders.h"
#include "xml/XMLLibLite.h"
#include "xml/round_trip.h"

std::optional<std::u16string_view> ReadPackageDocument(std::u16string source, const std::u16string& directory,
                                                       TXMLFile& document, PackageRoundTrip roundTrip) {
  const std::size_t limit = PackageTextLimit(source.size());
  document.LoadFromText(source);
  const bool mayHoldPlaceholders = source.find(u'%') != std::u16string::npos;
  std::u16string().swap(source);  // not needed again: its room is free before the text is written
  // Skipping the round trip changes nothing. Every pattern replaced holds a '%' (placeholders.h),
  // the system's lower-casing leaves '%' as it is and makes it of nothing else, and every name and
  // text of the document is a piece of the source while the writer adds no '%': without one in
  // the source, no replacement finds anything, and the text read again is the written text as it
  // is, within the limit. RereadsAsItself tells that reading it gives this very document, and that
  // the text is within the limit, so that writing it out would not have failed either.
  if (roundTrip == PackageRoundTrip::WhenItCanChange && !mayHoldPlaceholders &&
      RereadsAsItself(document.Document, limit)) {
    if (!document.Document.HasChildren()) return u"the file holds no element";
    return std::nullopt;
  }

  std::optional<std::u16string> written = document.SaveToText(limit);
  if (!written) return u"the file is too large written out (nested too deeply)";
  if (written->empty()) return u"the file holds no element";
  // Placeholders on the written text. Variables come from the document as loaded, so a value is
  // inserted as written. A stage whose text would pass the limit ends the loading: variables that
  // repeat each other can double the text with every one.
  TXMLNode* package = document.Document.Children.Get(0);
  std::optional<std::u16string> replaced =
      ReplaceAllIgnoringCase(std::move(*written), PackageReplacements(package, directory), limit);
  if (!replaced) return u"the text grows too large when its placeholders are replaced";
  document.LoadFromText(*replaced);
  if (!document.Document.HasChildren()) return u"the file holds no element once its placeholders are replaced";
  return std::nullopt;
}
