// KP116: a translation root that Korvel never accepts, whatever the user's language.
#include "planner/lint/file_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/integer_text.h"

namespace {

// Whether text is a language identifier as Korvel writes one: decimal digits without a leading
// zero, 1 to 65535.
bool IsDecimalLanguage(std::u16string_view text) {
  if (text.empty() || text.size() > 5 || text.front() == u'0') return false;
  std::uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  return value <= 0xFFFF;
}

}  // namespace

void LintTranslationRoot(LocatedDocument& document, TXMLNode& root, FileReport& report) {
  const bool hasType = root.Attributes.IndexOf(u"type", true) >= 0;
  const std::u16string type = root.Attributes.ValueOf(u"type", u"");
  if (!hasType) {
    report.Add("KP116", document.NameOf(&root),
               "translation root has no \"type\"; Korvel applies only a root with type=\"translation\"");
  } else if (type != u"translation") {
    report.Add("KP116", document.ValueOf(&root, u"type"),
               "translation root has type " + Quoted(type) +
                   "; Korvel compares it exactly with \"translation\" and skips the file");
  }
  const bool hasLcid = root.Attributes.IndexOf(u"lcid", true) >= 0;
  const std::u16string lcid = root.Attributes.ValueOf(u"lcid", u"");
  if (!hasLcid) {
    report.Add("KP116", document.NameOf(&root),
               "translation root has no \"lcid\"; Korvel applies a file only when its lcid is the user's language "
               "identifier in decimal, such as 1031");
    return;
  }
  if (IsDecimalLanguage(lcid)) return;
  std::string message = "translation root has lcid " + Quoted(lcid) +
                        ", which never equals a language identifier as Korvel writes it (decimal, such as 1031)";
  // "0407" is how Windows writes a language in hexadecimal; any other number is read as written.
  const bool windowsHex = lcid.size() == 4 && lcid.front() == u'0' && ParseInteger(u"$" + lcid, HexNumbers::Pattern32);
  const std::optional<std::int32_t> number = ParseInteger(windowsHex ? u"$" + lcid : lcid, HexNumbers::Pattern32);
  if (number && *number > 0 && *number <= 0xFFFF) message += "; write " + std::to_string(*number);
  report.Add("KP116", document.ValueOf(&root, u"lcid"), std::move(message));
}
