// KP104: attributes that Korvel never reads on the element they stand on.
#include <algorithm>
#include <array>

#include "planner/lint/file_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

namespace {

// What the package loader (package element, variable, install, cmd) and the condition check
// (check) read, by element.
const std::vector<std::u16string_view>* KnownNames(std::u16string_view kind) {
  // The names are held in lower case because LintAttributeNames lowers each attribute before
  // looking it up. install reads no attribute, so every attribute written on it is reported.
  static const std::vector<std::u16string_view> package{u"id",    u"priority", u"name",  u"checked",
                                                        u"group", u"desc",     u"prereq"};
  static const std::vector<std::u16string_view> variable{u"name", u"value"};
  static const std::vector<std::u16string_view> check{u"type", u"condition", u"value", u"path",
                                                      u"arch", u"debug",     u"name",  u"view"};
  static const std::vector<std::u16string_view> install{};
  static const std::vector<std::u16string_view> cmd{u"path",   u"param",  u"name",   u"arch",      u"debug",
                                                    u"sha256", u"signer", u"timeout", u"thumbprint"};
  if (kind == u"package") return &package;
  if (kind == u"variable") return &variable;
  if (kind == u"check") return &check;
  if (kind == u"install") return &install;
  if (kind == u"cmd") return &cmd;
  return nullptr;
}

// Edit distance with adjacent transpositions counting one (optimal string alignment).
std::size_t Distance(std::u16string_view a, std::u16string_view b) {
  // Three rows of the table are kept: before (i-2), previous (i-1) and row (i). The transposition
  // step needs the row two back. Example: "arhc" against "arch" gives 1 through the swap at the
  // last letters, not 2.
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::size_t> before(m + 1), previous(m + 1), row(m + 1);
  for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // Swapping rotates the three rows and reuses their storage. After the last pass previous holds
    // row n, and for an empty a it is still the first row, so previous[m] is m.
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[m];
}

}  // namespace

std::optional<std::u16string> NearestName(std::u16string_view name, const std::vector<std::u16string_view>& known) {
  // Only name is lowered; every known list passed in is already lower case.
  const std::u16string lowered = Platform::Current().LowerCase(std::u16string(name));
  constexpr std::size_t kMostEdits = 2;
  std::optional<std::u16string> best;
  std::size_t bestDistance = kMostEdits + 1;
  for (std::u16string_view candidate : known) {
    // A shortening or lengthening of three letters or more ("prio", "description").
    const std::u16string_view shorter = lowered.size() < candidate.size() ? std::u16string_view(lowered) : candidate;
    const std::u16string_view longer = lowered.size() < candidate.size() ? candidate : std::u16string_view(lowered);
    // A prefix of at least three letters returns at once, before any closer edit match is weighed.
    // The first such candidate in list order wins, so "prio" gives "priority".
    if (shorter.size() >= 3 && longer.substr(0, shorter.size()) == shorter) return std::u16string(candidate);
    // Names far apart in length are far apart in edits: no need to count them.
    if (longer.size() - shorter.size() > kMostEdits) continue;
    const std::size_t d = Distance(lowered, candidate);
    // One edit in a short name is already a different name ("arch" and "each").
    if (d < bestDistance && d * 3 <= candidate.size()) {
      bestDistance = d;
      best = std::u16string(candidate);
    }
  }
  return best;
}

void LintAttributeNames(LocatedDocument& document, TXMLNode& element, std::u16string_view kind,
                        FileReport& report) {
  const std::vector<std::u16string_view>* known = KnownNames(kind);
  // Kinds without a list are not judged at all.
  if (known == nullptr) return;
  Platform& platform = Platform::Current();
  const std::string where = "<" + ToUtf8(std::u16string(kind)) + ">";
  for (int i = 0; i < element.Attributes.Count(); ++i) {
    const std::u16string name(element.Attributes.Get(i)->Name);
    const AttributeSite site = document.Attribute(&element, i);
    // The finding points at the attribute's name when its site is known, else at the element's
    // name.
    const TextPosition at = site.First ? document.At(site.First->NameOffset) : document.NameOf(&element);
    // An attribute without a name is text in the tag that is not a pair, so its value is quoted
    // instead of a name.
    if (name.empty()) {
      const std::u16string text(element.Attributes.Get(i)->Value.Text);
      report.Add("KP104", at,
                 "text " + Quoted(text) + " on " + where + " is no name=\"value\" pair; Korvel ignores it");
      continue;
    }
    const std::u16string lowered = platform.LowerCase(name);
    if (std::find(known->begin(), known->end(), std::u16string_view(lowered)) != known->end()) continue;
    std::string message = "attribute " + Quoted(name) + " on " + where + " is never read by Korvel";
    // A suggestion comes first. Only the empty install list gets the note that nothing is read
    // there.
    if (const auto nearest = NearestName(name, *known)) message += "; did you mean \"" + ToUtf8(*nearest) + "\"?";
    else if (known->empty()) message += ", which reads no attribute there";
    report.Add("KP104", at, std::move(message));
  }
}
