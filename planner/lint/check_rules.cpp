// KP110, KP111, KP112, KP121, KP122: check elements that Korvel can only ever find false, or that
// compare with another version than the one written.
#include <algorithm>
#include <array>

#include "planner/lint/file_rules.h"
#include "sysinfo/ascii_case.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"
#include "sysinfo/product_code.h"
#include "sysinfo/registry_key_path.h"
#include "sysinfo/version.h"

namespace {

// These are the comparisons a check accepts besides its named conditions. IsOperator compares the
// whole condition, so "<" never matches "<=".
constexpr std::array<std::u16string_view, 5> kOperators{u"<=", u">=", u"=", u"<", u">"};

bool IsOperator(std::u16string_view condition) {
  for (std::u16string_view op : kOperators) {
    if (condition == op) return true;
  }
  return false;
}

// The conditions of each check type besides the operators, and the types.
const std::vector<std::u16string_view>& NamedConditions(std::u16string_view type) {
  // os and every unknown type share the empty list, leaving only the operators valid for them. The
  // lists are lower case because LintCheck lowers the condition before comparing.
  static const std::vector<std::u16string_view> none{}, file{u"exist", u"notexist", u"md5"},
      registry{u"exist", u"notexist", u"is"}, msi{u"exist", u"notexist"};
  if (type == u"file") return file;
  if (type == u"registry") return registry;
  if (type == u"msi") return msi;
  return none;
}
// The types LintCheck knows, used to suggest one for an unknown type.
const std::vector<std::u16string_view> kTypes{u"os", u"file", u"registry", u"msi"};

// The condition an author most likely meant by an unknown one, or nothing.
std::optional<std::u16string> MeantCondition(std::u16string_view condition,
                                             const std::vector<std::u16string_view>& named) {
  struct Slip {
    std::u16string_view written, meant;
  };
  // Common slips are matched exactly, before any spelling distance. An entry whose meant is empty,
  // such as "!=" or "<>", has no equivalent condition, so no suggestion is made and
  // UnknownCondition lists the valid ones instead.
  static constexpr Slip kSlips[] = {
      {u"==", u"="},    {u"=>", u">="},     {u"=<", u"<="},    {u"&lt;", u"<"},  {u"&gt;", u">"},
      {u"&lt;=", u"<="}, {u"&gt;=", u">="}, {u"lt", u"<"},     {u"le", u"<="},   {u"gt", u">"},
      {u"ge", u">="},   {u"eq", u"="},      {u"<>", u""},      {u"!=", u""},
  };
  for (const Slip& slip : kSlips) {
    if (condition == slip.written) {
      if (slip.meant.empty()) return std::nullopt;
      return std::u16string(slip.meant);
    }
  }
  // Only file, registry and msi have named conditions to match by spelling, so an os slip outside
  // the table gets no suggestion.
  if (named.empty()) return std::nullopt;
  return NearestName(condition, named);
}

// Only ASCII digits count; any other character, including other Unicode digits, makes this false.
bool AllDigits(std::u16string_view s) {
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return !s.empty();
}

// Whether decimal digits name a number above 65535.
bool AboveField(std::u16string_view digits) {
  while (digits.size() > 1 && digits.front() == u'0') digits.remove_prefix(1);
  // Leading zeros are dropped first, so "065535" is in range. At five digits, comparing as text
  // orders like comparing numbers: "65536" gives true, while "9999" has four digits and gives
  // false.
  return digits.size() > 5 || (digits.size() == 5 && digits > u"65535");
}

// Why Korvel does not read a version text as written, or nothing when it does.
std::optional<std::string> VersionProblem(const std::u16string& value) {
  if (value.empty()) return "is empty";
  const std::vector<std::u16string> words = SplitQuoted(value, u' ');
  // The first word stands in for the value only when there are at least two words, so "6.1 sp1" is
  // judged as "6.1".
  const std::u16string& read = words.size() >= 2 ? words[0] : value;
  // A leading blank makes the first word empty.
  if (read.empty()) return std::string("starts with a blank, and only the text before the first blank counts");
  const std::vector<std::u16string> parts = SplitQuoted(read, u'.');
  // Only the first four parts are judged; more parts are reported once below.
  for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
    const std::u16string& part = parts[i];
    // A trailing full stop ("6.1.") leaves a last part empty, which reads as the 0 meant.
    if (part.empty() && (i == 0 || i + 1 < parts.size())) return "has an empty part " + std::to_string(i + 1);
    if (part.empty()) continue;
    if (!AllDigits(part)) return "has part " + Quoted(part) + ", which is not a decimal number";
    if (AboveField(part)) return "has part " + Quoted(part) + ", which is above 65535";
  }
  // Reached only when the first four parts had no problem, since each problem above returns at
  // once.
  if (parts.size() > 4) return "has more than four parts, and the fifth and later are ignored";
  return std::nullopt;
}

void LintVersion(LocatedDocument& document, TXMLNode& check, const std::u16string& value, FileReport& report) {
  const std::optional<std::string> problem = VersionProblem(value);
  if (!problem) return;
  TVersion version;
  // The whole value is parsed here, not just the part judged, and the message shows what the parse
  // makes of it.
  version.Parse(value);
  report.Add("KP112", document.ValueOf(&check, u"value"),
             "version value " + Quoted(value) + " " + *problem + ": Korvel compares with " +
                 ToUtf8(version.ToString()));
}

void LintDigest(LocatedDocument& document, TXMLNode& check, const std::u16string& value, FileReport& report) {
  if (HexDigits(value, 32)) return;  // the check reads the value lowered
  report.Add("KP111", document.ValueOf(&check, u"value"),
             "md5 value " + Quoted(value) + " is not 32 hexadecimal digits (it has " + std::to_string(value.size()) +
                 " characters): it never equals the file's digest, so the check is always false");
}

void UnknownCondition(LocatedDocument& document, TXMLNode& check, const std::u16string& type,
                      const std::u16string& condition, FileReport& report) {
  // An empty condition gets its own wording. No named condition is near enough to an empty text,
  // so its message ends with the list of valid conditions.
  std::string message = condition.empty() ? ToUtf8(type) + " check has no condition, so Korvel finds it false"
                                          : "condition " + Quoted(condition) + " is unknown for " + ToUtf8(type) +
                                                " checks, so Korvel finds the check false";
  const std::vector<std::u16string_view>& named = NamedConditions(type);
  if (const auto meant = MeantCondition(condition, named)) {
    message += "; did you mean \"" + ToUtf8(*meant) + "\"?";
  } else {
    // The list names the type's own conditions, then the operators; for os it gives only the
    // operators.
    message += "; use ";
    for (std::u16string_view name : named) message += ToUtf8(std::u16string(name)) + ", ";
    message += "<, <=, =, >= or >";
  }
  report.Add("KP110", document.ValueOf(&check, u"condition"), std::move(message));
}

// KP121: a registry check whose path names no root or whose view is neither 32 nor 64.
void LintRegistryKey(LocatedDocument& document, TXMLNode& check, const PackageText& text, FileReport& report) {
  // Only the package's variables are replaced in the path. A value too large for the loader comes
  // back as nothing and is not judged.
  const std::u16string written = check.Attributes.ValueOf(u"path", u"");
  const std::optional<std::u16string> path = text.WithVariables(written);
  if (path && !ParseRegistryKeyPath(*path)) {
    // The root is the text before the first backslash. With no backslash, npos makes substr take
    // the whole path.
    const std::u16string root = path->substr(0, path->find(u'\\'));
    std::string message = "registry path " + Quoted(*path) +
                          " does not start with a root Korvel knows, so the check is always false; write HKLM, "
                          "HKCU, HKCR or HKU (or HKEY_LOCAL_MACHINE, ...) and a backslash";
    // The roots are given lower case to match the name NearestName lowers, and the suggestion is
    // shown upper-cased. "HKLN" is one edit from "hklm" and two from "hkcu", so it gets "HKLM".
    if (const auto meant = NearestName(root, {u"hklm", u"hkcu", u"hkcr", u"hku", u"hkey_local_machine",
                                              u"hkey_current_user", u"hkey_classes_root", u"hkey_users"})) {
      message += "; did you mean \"" + ToUtf8(AsciiUppered(*meant)) + "\"?";
    }
    report.Add("KP121", document.ValueOf(&check, u"path"), std::move(message));
  }
  // A view is judged only when the attribute is written, since leaving it out means the native
  // view.
  if (check.Attributes.IndexOf(u"view", true) < 0) return;
  const std::optional<std::u16string> view = text.WithVariables(check.Attributes.ValueOf(u"view", u""));
  if (view && !RegistryViewNamed(*view)) {
    report.Add("KP121", document.ValueOf(&check, u"view"),
               "registry view " + Quoted(*view) + " is neither \"32\" nor \"64\", so the check is always false; "
               "leave view out for the native view");
  }
}

// KP122: an msi check whose path is not a product code.
void LintProductCode(LocatedDocument& document, TXMLNode& check, const PackageText& text, FileReport& report) {
  // The path gets the same variable replacement as a registry path, and one too large for the
  // loader is not judged.
  const std::optional<std::u16string> path = text.WithVariables(check.Attributes.ValueOf(u"path", u""));
  if (!path || ParseProductCode(*path)) return;
  report.Add("KP122", document.ValueOf(&check, u"path"),
             "msi path " + Quoted(*path) + " is not a product code, so the check is always false; write the GUID in "
             "braces, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
}

}  // namespace

bool HexDigits(std::u16string_view value, std::size_t count) {
  // The length is compared first, so a text of any other length fails without looking at its
  // characters.
  return value.size() == count && std::all_of(value.begin(), value.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
         });
}

void LintCheck(LocatedDocument& document, TXMLNode& check, const PackageText& text, FileReport& report) {
  Platform& platform = Platform::Current();
  // As the check reads them: after the loader's replacements, lower-cased.
  auto read = [&](std::u16string_view name) -> std::optional<std::u16string> {
    const std::optional<std::u16string> value = text.WithVariables(check.Attributes.ValueOf(name, u""));
    if (!value) return std::nullopt;
    return platform.LowerCase(*value);
  };
  const auto type = read(u"type"), condition = read(u"condition"), value = read(u"value");
  if (!type || !condition || !value) return;  // too large for the loader: nothing is read
  if (*type == u"os") {
    if (*value == u"*") return;  // true whatever the condition
    // os has no named conditions, so anything but the five operators is unknown.
    if (!IsOperator(*condition)) return UnknownCondition(document, check, *type, *condition, report);
    return LintVersion(document, check, *value, report);
  }
  if (*type == u"file") {
    // exist and notexist do not compare with the value, so the value is not judged.
    if (*condition == u"exist" || *condition == u"notexist") return;
    if (*condition == u"md5") return LintDigest(document, check, *value, report);
    if (!IsOperator(*condition)) return UnknownCondition(document, check, *type, *condition, report);
    return LintVersion(document, check, *value, report);
  }
  if (*type == u"registry" || *type == u"msi") {
    // The path is judged before the condition, so one check can yield both a KP121 or KP122 and a
    // KP110.
    if (*type == u"registry") LintRegistryKey(document, check, text, report);
    else LintProductCode(document, check, text, report);
    const std::vector<std::u16string_view>& named = NamedConditions(*type);
    // A named condition such as "is" or "exist" ends the lint, because the value is then not read
    // as a version.
    if (std::find(named.begin(), named.end(), std::u16string_view(*condition)) != named.end()) return;
    if (!IsOperator(*condition)) return UnknownCondition(document, check, *type, *condition, report);
    return LintVersion(document, check, *value, report);
  }
  std::string message;
  // A missing type reads as empty and reaches here, as does a type written empty. The index tells
  // the two apart, so each gets its own message.
  if (check.Attributes.IndexOf(u"type", true) < 0) {
    message = "check has no \"type\", so Korvel finds it false; use type=\"os\", \"file\", \"registry\" or \"msi\"";
  } else {
    message = "check type " + Quoted(*type) + " is unknown, so Korvel finds the check false";
    if (const auto meant = NearestName(*type, kTypes)) message += "; did you mean \"" + ToUtf8(*meant) + "\"?";
    else message += "; use \"os\", \"file\", \"registry\" or \"msi\"";
  }
  // Every unknown type yields exactly one KP110, whatever the condition and value say.
  report.Add("KP110", document.ValueOf(&check, u"type"), std::move(message));
}
