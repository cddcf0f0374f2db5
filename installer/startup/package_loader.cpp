#include "installer/startup/package_loader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "installer/startup/condition_check.h"
#include "installer/startup/load_trace.h"
#include "installer/startup/tree_listing.h"
#include "installer/window/model/selection_rules.h"
#include "sysinfo/ascii_case.h"
#include "sysinfo/errors.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

std::size_t PackageTextLimit(std::size_t sourceLength) {
  const std::size_t most = std::numeric_limits<std::size_t>::max();
  const std::size_t grown = sourceLength > most / kPackageTextGrowth ? most : sourceLength * kPackageTextGrowth;
  return std::max(kPackageTextMinimumLimit, grown);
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

std::optional<std::u16string> ReplaceAllIgnoringCase(
    std::u16string text, const std::vector<std::pair<std::u16string, std::u16string>>& replacements,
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

namespace {

std::u16string DirectoryOf(const std::u16string& fileName) {
  const std::size_t slash = fileName.find_last_of(u"\\/:");
  return slash == std::u16string::npos ? std::u16string() : fileName.substr(0, slash + 1);
}

std::u16string Lowered(TXMLNode* node) { return Platform::Current().LowerCase(node->Name); }

// All checks that are children of node hold; evaluation stops at the first that does not, whose
// reason goes to why when asked for.
bool ChecksHold(TXMLNode* node, std::u16string* why) {
  for (int i = 0; i < node->ChildCount(); ++i) {
    TXMLNode* child = node->Children.Get(i);
    if (Lowered(child) == u"check" && !EvaluateCheck(child, why)) return false;
  }
  return true;
}

}  // namespace

void LoadPackage(const std::u16string& fileName, SelectionLists& lists, const TreeListing* listing,
                 LoadTrace* trace) {
  Platform& platform = Platform::Current();
  // Tells the trace why the file adds nothing; the text is made only when there is a trace.
  const auto leftOut = [&](std::u16string_view reason, const std::u16string& detail = {}) {
    if (trace) trace->PackageLeftOut(fileName, std::u16string(reason) + detail);
  };
  TXMLFile document;
  std::u16string text;
  std::size_t limit = 0;
  try {
    const std::u16string source = ReadTextFile(fileName);
    limit = PackageTextLimit(source.size());
    document.LoadFromText(source);
    std::optional<std::u16string> written = document.SaveToText(limit);
    if (!written) return leftOut(u"the file is too large written out (nested too deeply)");
    text = std::move(*written);
  } catch (const KorvelError& error) {
    // A description that cannot be read names nothing to install.
    return leftOut(u"the file cannot be read: ", error.Message());
  }
  if (text.empty()) return leftOut(u"the file holds no element");

  // Placeholders, in this order, on the serialised text. Variables come from the document as
  // loaded, so a value is inserted as written. A stage whose text would pass the limit ends the
  // loading: variables that repeat each other can double the text with every one.
  TXMLNode* package = document.Document.Children.Get(0);
  std::vector<std::pair<std::u16string, std::u16string>> replacements;
  for (int i = 0; i < package->ChildCount(); ++i) {
    TXMLNode* child = package->Children.Get(i);
    if (Lowered(child) != u"variable") continue;
    std::u16string name = child->Attributes.ValueOf(u"name", u"");
    std::u16string value = child->Attributes.ValueOf(u"value", u"");
    if (!name.empty() && !value.empty()) replacements.emplace_back(u"%" + name + u"%", std::move(value));
  }
  if (IsWow64()) {
    replacements.emplace_back(u"%programfiles%", u"%programw6432%");
    replacements.emplace_back(u"%commonprogramfiles%", u"%commonprogramw6432%");
  }
  const std::u16string directory = DirectoryOf(fileName);
  const std::u16string arch = CurrentOS().ArchName();
  replacements.emplace_back(u"%app%\\", AppStartPath());
  replacements.emplace_back(u"%package%\\", directory);
  replacements.emplace_back(u"%arch%", arch);
  std::optional<std::u16string> replaced = ReplaceAllIgnoringCase(std::move(text), replacements, limit);
  if (!replaced) return leftOut(u"the text grows too large when its placeholders are replaced");
  document.LoadFromText(*replaced);
  package = document.Document.Children.Get(0);
  if (package == nullptr) return leftOut(u"the file holds no element once its placeholders are replaced");

  // Package checks; the last "install" element holds the commands.
  bool verdict = true;
  std::u16string why;
  TXMLNode* install = nullptr;
  for (int i = 0; i < package->ChildCount(); ++i) {
    TXMLNode* child = package->Children.Get(i);
    const std::u16string name = Lowered(child);
    if (name == u"install") install = child;
    if (verdict && name == u"check") verdict = EvaluateCheck(child, trace ? &why : nullptr);
  }
  if (!verdict) return leftOut(u"package check: ", why);
  if (install == nullptr) return leftOut(u"the package has no install element");

  const std::u16string loweredArch = platform.LowerCase(arch);
  int commandNumber = 0;
  for (int i = 0; i < install->ChildCount(); ++i) {
    TXMLNode* cmd = install->Children.Get(i);
    if (Lowered(cmd) != u"cmd") continue;
    ++commandNumber;
    const std::u16string debug = platform.LowerCase(cmd->Attributes.ValueOf(u"debug", u"0"));
    const std::u16string cmdArch = platform.LowerCase(cmd->Attributes.ValueOf(u"arch", u"*"));
    std::u16string path = platform.LowerCase(cmd->Attributes.ValueOf(u"path", u""));
    const std::u16string param = cmd->Attributes.ValueOf(u"param", u"");
    std::u16string cmdName = cmd->Attributes.ValueOf(u"name", u"");
    if (path.find(u'%') != std::u16string::npos) path = ExpandEnvironment(path);
    if (path.find(u':') == std::u16string::npos) path = directory + path;

    bool listed = cmdArch == u"*" || cmdArch == loweredArch;
    std::u16string reason;  // why the command is left out, when traced
    if (!listed) {
      if (trace) reason = u"arch " + cmdArch + u" does not match " + loweredArch;
    } else if ((listing != nullptr && listing->CertainlyMissing(path)) || !platform.FileExists(path)) {
      listed = false;
      if (trace) reason = u"installer file " + path + u" does not exist";
    } else if (!ChecksHold(cmd, trace ? &why : nullptr)) {
      listed = false;
      if (trace) reason = u"command check: " + why;
    }
    if (!listed) {
      if (trace) {
        const std::u16string shown = cmdName.empty() ? package->Attributes.ValueOf(u"name", u"") : cmdName;
        trace->CommandLeftOut(fileName, commandNumber, shown, path, reason);
      }
      continue;
    }

    TXMLAttributeList& a = package->Attributes;
    const std::u16string id = a.ValueOf(u"id", u"");
    const std::u16string priority = a.ValueOf(u"priority", u"50");
    const std::u16string packageName = a.ValueOf(u"name", u"");
    const std::u16string checked = a.ValueOf(u"checked", u"1");
    const std::u16string group = a.ValueOf(u"group", u"");
    const std::u16string desc = a.ValueOf(u"desc", u"");
    const std::u16string prereq = a.ValueOf(u"prereq", u"");
    const int groupNumber = lists.GetGroupID(group);
    if (cmdName.empty()) cmdName = packageName;
    const std::u16string caption = priority + u";" + group + u";" + id;

    const int detail = lists.InstallListDetail.AddRow(caption, groupNumber, {cmdName, id, path, param, desc, prereq, debug});
    lists.InstallListDetail.SetChecked(detail, checked == u"1");
    if (SelectionLists::GetListItemIDX(&lists.InstallList, packageName) == -1) {
      const bool state = lists.InstallListDetail.Checked(detail);
      const int main = lists.InstallList.AddRow(caption, groupNumber, {packageName, id, path, param, desc, prereq, debug});
      lists.InstallList.SetChecked(main, state);
    }
  }
}
