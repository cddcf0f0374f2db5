#include "installer/startup/condition_check.h"

#include "installer/startup/run_options.h"
#include "installer/window/run/message_box.h"
#include "sysinfo/errors.h"
#include "sysinfo/file_version.h"
#include "sysinfo/md5.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "sysinfo/product_code.h"
#include "sysinfo/registry_key_path.h"
#include "sysinfo/version.h"
#include "xml/XMLLibLite.h"

namespace {

// The comparison an operator names, on two versions' hexadecimal forms (ordinal order, in which
// the empty form of 0.0.0.0 is the lowest). Nothing for an unknown operator.
bool Compare(const std::u16string& op, const std::u16string& left, const std::u16string& right, bool& known) {
  known = true;
  if (op == u"<=") return left <= right;
  if (op == u">=") return left >= right;
  if (op == u"=") return left == right;
  if (op == u"<") return left < right;
  if (op == u">") return left > right;
  known = false;
  return false;
}

bool ConditionHolds(const std::u16string& op, const std::u16string& left, const std::u16string& right) {
  bool known = false;
  const bool result = Compare(op, left, right, known);
  return known && result;
}

bool IsKnownComparison(const std::u16string& op) {
  bool known = false;
  Compare(op, u"", u"", known);
  return known;
}

// Says why a comparison of two versions was false: "<left> <op> <right> is false", or that the
// operator is unknown.
std::u16string ComparisonFalse(const std::u16string& left, const std::u16string& op, const std::u16string& right) {
  if (!IsKnownComparison(op)) return u"condition \"" + op + u"\" is unknown";
  return left + u" " + op + u" " + right + u" is false";
}

// Whether a check shows what it compared: its "debug" attribute is not "0", or /debug is on.
bool ShowsDebug(const std::u16string& debug) { return debug != u"0" || RunOptions.DebugMode; }

bool EvaluateOS(const std::u16string& condition, const std::u16string& value, const std::u16string& debug,
                std::u16string* why) {
  if (value == u"*") return true;
  const bool result = ConditionHolds(condition, CurrentOS().Version.ToHex(), VersionHex(value));
  if (ShowsDebug(debug))
    ShowDebugBox(u"OS\r\nist: " + CurrentOS().Version.ToString() + u"\r\nsoll: " + value);
  if (!result && why) *why = u"os " + ComparisonFalse(CurrentOS().Version.ToString(), condition, value);
  return result;
}

bool EvaluateFile(const std::u16string& condition, const std::u16string& value, const std::u16string& debug,
                  const std::u16string& path, const std::u16string& arch, std::u16string* why) {
  Platform& platform = Platform::Current();
  if (arch != u"*" && platform.LowerCase(arch) != platform.LowerCase(CurrentOS().ArchName())) return true;
  if (condition == u"exist" || condition == u"notexist") {
    const bool exists = platform.FileExists(path);
    const bool result = exists == (condition == u"exist");
    if (!result && why) *why = u"file " + path + (exists ? u" exists" : u" does not exist");
    return result;
  }
  if (condition == u"md5") {
    const std::u16string digest = platform.LowerCase(DigestHex(FileMD5(path)));
    const bool result = digest == platform.LowerCase(value);
    if (!result && why) *why = u"md5 of " + path + u" is " + digest + u", not " + value;
    return result;
  }
  const std::u16string right = VersionHex(value);
  const std::u16string versionText = FileVersionText(path);
  const bool result = versionText != u"0.0.0.0" && ConditionHolds(condition, VersionHex(versionText), right);
  if (ShowsDebug(debug))
    ShowDebugBox(path + u"\r\nist: " + versionText + u"\r\nsoll: " + value);
  if (!result && why) {
    *why = u"file version of " + path + u": ";
    if (versionText == u"0.0.0.0") *why += u"0.0.0.0 (no version) is never compared";
    else *why += ComparisonFalse(versionText.empty() ? u"0.0.0.0 (missing)" : versionText, condition, value);
  }
  return result;
}

// The debug box of a registry or msi check: what it asked about, what it found there, and what
// the check wants ("ist" and "soll", as the version checks' boxes say).
void ShowComparison(const std::u16string& subject, const std::u16string& found, const std::u16string& condition,
                    const std::u16string& value) {
  const bool compares = condition != u"exist" && condition != u"notexist";
  ShowDebugBox(subject + u"\r\nist: " + found + u"\r\nsoll: " + condition + (compares ? u" " + value : u""));
}

bool IsRegistryCondition(const std::u16string& condition) {
  return condition == u"exist" || condition == u"notexist" || condition == u"is" || IsKnownComparison(condition);
}

// A registry check: path "ROOT\subkey", name the value (absent: the key itself for exist and
// notexist, its default value otherwise), view "32" or "64" (absent: the native view). The key and
// the name are taken as written, and compared by the registry without regard to case.
bool EvaluateRegistry(TXMLAttributeList& attributes, const std::u16string& condition, const std::u16string& debug,
                      std::u16string* why) {
  Platform& platform = Platform::Current();
  const std::u16string path = attributes.ValueOf(u"path", u"");
  const std::optional<RegistryKeyPath> key = ParseRegistryKeyPath(path);
  if (!key) {
    if (why) *why = u"registry path \"" + path + u"\" names no root (HKLM, HKCU, HKCR or HKU)";
    return false;
  }
  RegistryView view = RegistryView::Native;
  std::u16string viewNote;
  if (attributes.IndexOf(u"view", true) >= 0) {
    const std::u16string written = attributes.ValueOf(u"view", u"");
    const std::optional<RegistryView> named = RegistryViewNamed(written);
    if (!named) {
      if (why) *why = u"registry view \"" + written + u"\" is unknown (32 or 64)";
      return false;
    }
    view = *named;
    viewNote = u" (" + written + u"-bit view)";
  }
  if (!IsRegistryCondition(condition)) {
    if (why) *why = u"registry condition \"" + condition + u"\" is unknown";
    return false;
  }
  const bool namesValue = attributes.IndexOf(u"name", true) >= 0;
  const std::u16string name = attributes.ValueOf(u"name", u"");
  const std::u16string value = attributes.ValueOf(u"value", u"");
  const std::u16string keyText = RegistryKeyText(*key) + viewNote;
  const std::u16string valueText = RegistryKeyText(*key) + u"\\" + (name.empty() ? u"(default)" : name) + viewNote;

  if (condition == u"exist" || condition == u"notexist") {
    const bool exists = namesValue ? platform.ReadRegistryValue(key->Root, key->Subkey, name, view).has_value()
                                   : platform.RegistryKeyExists(key->Root, key->Subkey, view);
    const bool result = exists == (condition == u"exist");
    const std::u16string subject = namesValue ? u"registry value " + valueText : u"registry key " + keyText;
    if (ShowsDebug(debug)) ShowComparison(subject, exists ? u"(vorhanden)" : u"(nicht vorhanden)", condition, value);
    if (!result && why) *why = subject + (exists ? u" exists" : u" does not exist");
    return result;
  }
  const std::optional<RegistryValue> found = platform.ReadRegistryValue(key->Root, key->Subkey, name, view);
  if (ShowsDebug(debug))
    ShowComparison(u"registry " + valueText, found ? found->Text : u"(nicht vorhanden)", condition, value);
  if (condition == u"is") {
    const bool result = found && platform.LowerCase(found->Text) == platform.LowerCase(value);
    if (!result && why) {
      *why = found ? u"registry " + valueText + u" is \"" + found->Text + u"\", not \"" + value + u"\""
                   : u"registry value " + valueText + u" does not exist";
    }
    return result;
  }
  // A missing value compares as 0.0.0.0, below every other version, as a missing file does.
  const std::u16string text = found ? found->Text : u"";
  const bool result = ConditionHolds(condition, VersionHex(text), VersionHex(value));
  if (!result && why)
    *why = u"registry " + valueText + u" " + ComparisonFalse(found ? text : u"0.0.0.0 (missing)", condition, value);
  return result;
}

// An msi check: path the product code, installed for the machine or the current user.
bool EvaluateMsi(TXMLAttributeList& attributes, const std::u16string& condition, const std::u16string& debug,
                 std::u16string* why) {
  const std::u16string written = attributes.ValueOf(u"path", u"");
  const std::optional<std::u16string> code = ParseProductCode(written);
  if (!code) {
    if (why) *why = u"msi product code \"" + written + u"\" is not a {GUID}";
    return false;
  }
  const bool existence = condition == u"exist" || condition == u"notexist";
  if (!existence && !IsKnownComparison(condition)) {
    if (why) *why = u"msi condition \"" + condition + u"\" is unknown";
    return false;
  }
  const std::u16string value = attributes.ValueOf(u"value", u"");
  const std::optional<std::u16string> version = Platform::Current().InstalledProductVersion(*code);
  if (ShowsDebug(debug)) ShowComparison(u"msi " + *code, version ? *version : u"(nicht installiert)", condition, value);
  if (existence) {
    const bool result = version.has_value() == (condition == u"exist");
    if (!result && why)
      *why = u"msi " + *code + (version ? u" is installed (version " + *version + u")" : u" is not installed");
    return result;
  }
  // A product that is not installed compares as 0.0.0.0, as a missing file does.
  const bool result = ConditionHolds(condition, VersionHex(version.value_or(u"")), VersionHex(value));
  if (!result && why)
    *why = u"msi " + *code + u" " + ComparisonFalse(version ? *version : u"0.0.0.0 (not installed)", condition, value);
  return result;
}

}  // namespace

bool EvaluateCheck(TXMLNode* node, std::u16string* why) {
  Platform& platform = Platform::Current();
  if (node == nullptr || platform.LowerCase(node->Name) != u"check") {
    if (why) *why = u"not a check element";
    return false;
  }
  auto read = [&](std::u16string_view name, std::u16string_view fallback) {
    return platform.LowerCase(node->Attributes.ValueOf(name, fallback));
  };
  const std::u16string type = read(u"type", u"");
  const std::u16string condition = read(u"condition", u"");
  const std::u16string value = read(u"value", u"");
  const std::u16string debug = read(u"debug", u"0");
  const std::u16string arch = read(u"arch", u"*");
  try {
    const std::u16string path = ExpandEnvironment(read(u"path", u""));
    if (type == u"os") return EvaluateOS(condition, value, debug, why);
    if (type == u"file") return EvaluateFile(condition, value, debug, path, arch, why);
    if (type == u"registry") return EvaluateRegistry(node->Attributes, condition, debug, why);
    if (type == u"msi") return EvaluateMsi(node->Attributes, condition, debug, why);
    if (why) *why = u"check type \"" + type + u"\" is unknown";
  } catch (const KorvelError& error) {
    // A file that cannot be read (locked, access denied) proves nothing: the check fails and
    // loading goes on.
    if (RunOptions.DebugMode) ShowDebugBox(error.Kind() + u": " + error.Message());
    if (why) *why = u"check failed: " + error.Message();
  }
  return false;
}
