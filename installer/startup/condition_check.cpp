#include "installer/startup/condition_check.h"

#include "installer/startup/run_options.h"
#include "installer/window/run/message_box.h"
#include "sysinfo/errors.h"
#include "sysinfo/file_version.h"
#include "sysinfo/md5.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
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

bool EvaluateOS(const std::u16string& condition, const std::u16string& value, const std::u16string& debug,
                std::u16string* why) {
  if (value == u"*") return true;
  const bool result = ConditionHolds(condition, CurrentOS().Version.ToHex(), VersionHex(value));
  if (debug != u"0" || RunOptions.DebugMode)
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
  if (debug != u"0" || RunOptions.DebugMode)
    ShowDebugBox(path + u"\r\nist: " + versionText + u"\r\nsoll: " + value);
  if (!result && why) {
    *why = u"file version of " + path + u": ";
    if (versionText == u"0.0.0.0") *why += u"0.0.0.0 (no version) is never compared";
    else *why += ComparisonFalse(versionText.empty() ? u"0.0.0.0 (missing)" : versionText, condition, value);
  }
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
    if (why) *why = u"check type \"" + type + u"\" is unknown";
  } catch (const KorvelError& error) {
    // A file that cannot be read (locked, access denied) proves nothing: the check fails and
    // loading goes on.
    if (RunOptions.DebugMode) ShowDebugBox(error.Kind() + u": " + error.Message());
    if (why) *why = u"check failed: " + error.Message();
  }
  return false;
}
