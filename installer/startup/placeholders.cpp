#include "installer/startup/placeholders.h"

#include <array>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "sysinfo/ascii_case.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

Replacements VariableReplacements(TXMLNode* package) {
  Replacements variables;
  if (package == nullptr) return variables;
  Platform& platform = Platform::Current();
  for (int i = 0; i < package->ChildCount(); ++i) {
    TXMLNode* child = package->Children.Get(i);
    if (platform.LowerCase(child->Name) != u"variable") continue;
    std::u16string name = child->Attributes.ValueOf(u"name", u"");
    std::u16string value = child->Attributes.ValueOf(u"value", u"");
    if (!name.empty() && !value.empty()) variables.emplace_back(u"%" + name + u"%", std::move(value));
  }
  return variables;
}

Replacements FolderReplacements(const std::u16string& appStartPath, const std::u16string& packageDirectory) {
  return {{u"%app%\\", appStartPath}, {u"%package%\\", packageDirectory}};
}

Replacements PackageReplacements(TXMLNode* package, const std::u16string& packageDirectory) {
  Replacements replacements = VariableReplacements(package);
  if (Platform::Current().IsWow64()) {
    replacements.emplace_back(u"%programfiles%", u"%programw6432%");
    replacements.emplace_back(u"%commonprogramfiles%", u"%commonprogramw6432%");
  }
  for (auto& folder : FolderReplacements(AppStartPath(), packageDirectory)) replacements.push_back(std::move(folder));
  replacements.emplace_back(u"%arch%", CurrentOS().ArchName());
  return replacements;
}

namespace {

// Where lowered holds needle, left to right, one occurrence ending before the next begins.
// Horspool's search: the unit under the needle's last place tells how far the needle may move.
// Units are told apart by their low byte only, which never moves it past an occurrence.
std::vector<std::size_t> Occurrences(const std::u16string& lowered, const std::u16string& needle) {
  std::vector<std::size_t> at;
  const std::size_t m = needle.size();
  if (m == 0 || lowered.size() < m) return at;
  std::array<std::size_t, 256> shift;
  shift.fill(m);
  for (std::size_t k = 0; k + 1 < m; ++k) shift[needle[k] & 0xFF] = m - 1 - k;
  const char16_t last = needle[m - 1];
  for (std::size_t i = 0; i + m <= lowered.size();) {
    const char16_t under = lowered[i + m - 1];
    if (under == last && lowered.compare(i, m - 1, needle, 0, m - 1) == 0) {
      at.push_back(i);
      i += m;
    } else {
      i += shift[under & 0xFF];
    }
  }
  return at;
}

// Whether a text of size units, with count pieces of length units replaced by replacement units
// each, stays within limit; decided before anything is built.
bool FitsLimit(std::size_t size, std::size_t count, std::size_t length, std::size_t replacement, std::size_t limit) {
  const std::size_t kept = size - count * length;
  return kept <= limit && (replacement == 0 || count <= (limit - kept) / replacement);
}

// text with the length units at each of at replaced by replacement, built in one piece.
std::u16string Spliced(const std::u16string& text, const std::vector<std::size_t>& at, std::size_t length,
                       const std::u16string& replacement) {
  std::u16string out;
  out.reserve(text.size() - at.size() * length + at.size() * replacement.size());
  std::size_t from = 0;
  for (const std::size_t i : at) {
    out.append(text, from, i - from);
    out += replacement;
    from = i + length;
  }
  out.append(text, from, std::u16string::npos);
  return out;
}

// A pattern "%name%" whose name holds no '%': wherever it occurs, it is the whole token that
// begins at its first '%' and ends at the next one.
bool IsToken(const std::u16string& pattern) {
  return pattern.size() >= 2 && pattern.front() == u'%' && pattern.back() == u'%' &&
         pattern.find(u'%', 1) == pattern.size() - 1;
}

// The tokens of text: from each '%' to the next '%', both included.
void GatherTokens(const std::u16string& text, std::unordered_set<std::u16string_view>& tokens) {
  tokens.clear();
  const std::u16string_view view(text);
  for (std::size_t at = view.find(u'%'); at != std::u16string_view::npos;) {
    const std::size_t next = view.find(u'%', at + 1);
    if (next == std::u16string_view::npos) break;
    tokens.insert(view.substr(at, next - at + 1));
    at = next;
  }
}

}  // namespace

std::optional<std::u16string> ReplaceIgnoringCase(const std::u16string& text, const std::u16string& pattern,
                                                  const std::u16string& replacement, std::size_t limit) {
  if (pattern.empty() || text.size() < pattern.size()) {
    if (text.size() > limit) return std::nullopt;
    return text;
  }
  Platform& platform = Platform::Current();
  // The system's mapping keeps the length, so positions in the lowered text are positions in text.
  std::u16string lowered = platform.LowerCase(text);
  std::u16string needle = platform.LowerCase(pattern);
  if (lowered.size() != text.size() || needle.size() != pattern.size()) {
    // A mapping that changed lengths would misplace every position: fall back to ASCII letters.
    lowered = AsciiLowered(text);
    needle = AsciiLowered(pattern);
  }
  const std::vector<std::size_t> at = Occurrences(lowered, needle);
  if (!FitsLimit(text.size(), at.size(), needle.size(), replacement.size(), limit)) return std::nullopt;
  return Spliced(text, at, needle.size(), replacement);
}

std::optional<std::u16string> ReplaceAllIgnoringCase(std::u16string text, const Replacements& replacements,
                                                     std::size_t limit) {
  Platform& platform = Platform::Current();
  // The system lowers each code unit on its own, so the lowered text of a stage's result is made
  // of the lowered pieces it kept and the lowered replacements: the text is lowered only once.
  std::u16string lowered = platform.LowerCase(text);
  // A package may declare thousands of variables: a stage whose pattern is a token that the text
  // does not hold is passed over without a search. The tokens are gathered again only after a
  // stage has changed the text.
  std::unordered_set<std::u16string_view> tokens;
  bool tokensGathered = false;
  for (std::size_t i = 0; i < replacements.size(); ++i) {
    const auto& [pattern, replacement] = replacements[i];
    const std::u16string needle = platform.LowerCase(pattern);
    const std::u16string loweredReplacement = platform.LowerCase(replacement);
    if (lowered.size() != text.size() || needle.size() != pattern.size() ||
        loweredReplacement.size() != replacement.size()) {
      // A mapping that changes lengths: each remaining stage on its own.
      for (; i < replacements.size(); ++i) {
        std::optional<std::u16string> replaced =
            ReplaceIgnoringCase(text, replacements[i].first, replacements[i].second, limit);
        if (!replaced) return std::nullopt;
        text = std::move(*replaced);
      }
      return text;
    }
    if (IsToken(needle)) {
      if (!tokensGathered) {
        GatherTokens(lowered, tokens);
        tokensGathered = true;
      }
      if (tokens.count(needle) == 0) {
        if (text.size() > limit) return std::nullopt;
        continue;
      }
    }
    const std::vector<std::size_t> at = Occurrences(lowered, needle);  // none for an empty pattern
    if (!FitsLimit(text.size(), at.size(), pattern.size(), replacement.size(), limit)) return std::nullopt;
    if (at.empty()) continue;
    text = Spliced(text, at, pattern.size(), replacement);
    lowered = Spliced(lowered, at, pattern.size(), loweredReplacement);
    tokensGathered = false;
  }
  if (text.size() > limit) return std::nullopt;
  return text;
}

std::u16string ReplaceIgnoringCase(const std::u16string& text, const std::u16string& pattern,
                                   const std::u16string& replacement) {
  return *ReplaceIgnoringCase(text, pattern, replacement, std::numeric_limits<std::size_t>::max());
}

