// KP101 (what stands before the root), KP102 and KP103 (attribute values as written).
#include <string>

#include "planner/lint/file_rules.h"
#include "sysinfo/errors.h"

namespace {

// Special nodes carry their kind character; elements have an empty Kind.
bool IsElement(const TXMLNode& node) { return node.Kind.empty(); }

std::string Describe(const TXMLNode& node) {
  if (node.Kind == u"?") return "declaration <?" + Shown(node.Name) + " ...?>";
  if (node.Kind == u"!") {
    // A comment is a ! node whose name begins with two dashes.
    if (std::u16string_view(node.Name).substr(0, 2) == u"--") return "comment <!--...-->";
    return "markup declaration <!" + Shown(node.Name) + " ...>";
  }
  return "element <" + Shown(node.Name) + ">";
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The length of the entity or character reference at the start of s ("&lt;", "&#60;",
// "&#x3C;"), or 0 when s does not start with one.
std::size_t ReferenceAt(std::u16string_view s) {
  // Fewer than three units cannot hold a reference, and the check also makes reading s[1] below
  // valid.
  if (s.size() < 3 || s[0] != u'&') return 0;
  std::size_t i = 1;
  if (s[i] == u'#') {
    ++i;
    const bool hex = i < s.size() && (s[i] == u'x' || s[i] == u'X');
    if (hex) ++i;
    const std::size_t digits = i;
    while (i < s.size() && (hex ? IsHexDigit(s[i]) : IsDigit(s[i]))) ++i;
    // A # without digits, as in "&#;" or "&#x;", is not a reference.
    if (i == digits) return 0;
  } else {
    if (!IsAsciiLetter(s[i])) return 0;
    while (i < s.size() && (IsAsciiLetter(s[i]) || IsDigit(s[i]))) ++i;
  }
  // Without a closing semicolon there is no reference: "&amp" gives 0, while "&amp;" gives 5.
  return i < s.size() && s[i] == u';' ? i + 1 : 0;
}

std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// Returns the first top-level element that looksRight accepts, otherwise the first top-level
// element, or nullptr when there is none; declarations and comments are never chosen.
TXMLNode* IntendedRoot(TXMLNode& document, bool (*looksRight)(TXMLNode&)) {
  TXMLNode* firstElement = nullptr;
  for (int i = 0; i < document.ChildCount(); ++i) {
    TXMLNode* node = document.Children.Get(i);
    if (!IsElement(*node)) continue;
    if (looksRight(*node)) return node;
    if (firstElement == nullptr) firstElement = node;
  }
  return firstElement;
}

void LintRootPlace(LocatedDocument& document, const TXMLNode* root, std::string_view rootRole, FileReport& report) {
  // The first node of any kind counts, so a leading declaration or comment also stands before the
  // root.
  const TXMLNode* first = document.Document().Children.Get(0);
  // A file without any element has no root to stand before.
  if (first == nullptr || root == nullptr || first == root) return;
  std::string message = Describe(*first) + " stands before the " + std::string(rootRole) + " <" + Shown(root->Name) + ">";
  message += ": Korvel takes the first node of the file as the " + std::string(rootRole) +
             ", so the file yields nothing; remove everything before it";
  // Reported at the tag of the first node, not at the root.
  report.Add("KP101", document.TagOf(first), std::move(message));
}

void LintAttributeValues(LocatedDocument& document, FileReport& report) {
  const ScannedMarkup& scan = document.Scan();
  // Every scanned node is visited, nested ones included, because the scan lists all of them.
  for (const ScannedNode& node : scan.Nodes) {
    if (node.Kind != 0) continue;  // comments and declarations are not read for values
    for (std::size_t k = 0; k < node.PairCount; ++k) {
      const ScannedPair& pair = scan.Pairs[node.FirstPair + k];
      // A pair without "=" has no value to check.
      if (pair.NoEquals) continue;
      const std::string name = Quoted(Trimmed(pair.Name));
      const bool quoted = !pair.Raw.empty() && (pair.Raw.front() == u'"' || pair.Raw.front() == u'\'');
      // An unquoted value is one code unit, so any non-blank text right after it was cut off by
      // the reader.
      if (!quoted && !pair.CutOff.empty()) {
        std::string message;
        // A blank first unit means a space followed "=": a= "x" gives Raw " " and CutOff "x" with
        // its quotes.
        if (pair.Raw.front() <= u' ') {
          message = "attribute " + name + ": white space after \"=\" ends the value, so Korvel reads it empty and " +
                    Quoted(pair.CutOff) + " starts the next attribute's name; write " +
                    Shown(Trimmed(pair.Name)) + "=\"...\" without a space";
        } else {
          // For a=abc, Raw is "a" and CutOff "bc", so the message suggests a="abc".
          const std::u16string meant = std::u16string(pair.Raw) + std::u16string(pair.CutOff);
          message = "attribute " + name + " has the unquoted value " + Quoted(meant) + ": Korvel keeps only " +
                    Quoted(pair.Raw) + " and reads the rest as the next attribute's name; write " +
                    Shown(Trimmed(pair.Name)) + "=" + Quoted(meant);
        }
        report.Add("KP102", document.At(pair.RawOffset), std::move(message));
      }
      // A quoted value is searched with its quotes, while an unquoted one-unit value is too short
      // to hold a reference.
      for (std::size_t i = 0; i < pair.Raw.size(); ++i) {
        const std::size_t length = ReferenceAt(pair.Raw.substr(i));
        if (length == 0) continue;
        const std::u16string_view reference = pair.Raw.substr(i, length);
        report.Add("KP103", document.At(pair.RawOffset + i),
                   "attribute " + name + " holds the reference " + Quoted(reference) +
                       ", which Korvel does not decode: the value keeps it as written; write the character itself");
        break;  // one finding per value
      }
    }
  }
}
