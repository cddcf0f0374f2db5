/*
 * Turns one package description file into selection rows. LoadPackageFile reads the text and lets
 * ReadPackageDocument rebuild the document with its placeholders replaced. It then evaluates the
 * package's checks and walks the last install element's cmd children, adding a row to lists or
 * telling the trace why not. PackageTextLimit bounds how far the text may grow during that
 * rebuild, and IntegrityOf gathers a command's integrity attributes for both the requirement test
 * and the row.
 */
#include "installer/startup/package_loader.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "installer/startup/condition_check.h"
#include "installer/startup/not_offered.h"
#include "installer/startup/package_document.h"
#include "installer/startup/run_options.h"
#include "installer/startup/tree_listing.h"
#include "installer/window/model/selection_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "xml/XMLLibLite.h"

std::size_t PackageTextLimit(std::size_t sourceLength) {
  const std::size_t most = std::numeric_limits<std::size_t>::max();
  // Saturates instead of overflowing. For example, 100,000 units give 800,000, raised to the
  // 4,194,304 minimum, while 1,000,000 units give 8,000,000.
  const std::size_t grown = sourceLength > most / kPackageTextGrowth ? most : sourceLength * kPackageTextGrowth;
  return std::max(kPackageTextMinimumLimit, grown);
}

namespace {

std::u16string DirectoryOf(const std::u16string& fileName) {
  // Keeps the separator: "C:\pkg\package.xml" gives "C:\pkg\"; a name with no separator gives an
  // empty directory.
  const std::size_t slash = fileName.find_last_of(u"\\/:");
  return slash == std::u16string::npos ? std::u16string() : fileName.substr(0, slash + 1);
}

// Element names are compared in lower case, so "Check" and "CHECK" both count as checks.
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

// Tells an absent attribute (none) from one that is present, whatever its value.
std::optional<std::u16string> AttributeOf(TXMLNode* node, std::u16string_view name) {
  if (node->Attributes.Find(name) == nullptr) return std::nullopt;
  return node->Attributes.ValueOf(name);
}

}  // namespace

InstallerIntegrity IntegrityOf(TXMLNode* cmd) {
  return {AttributeOf(cmd, u"sha256"), AttributeOf(cmd, u"signer"), AttributeOf(cmd, u"thumbprint")};
}

void LoadPackageFile(const std::u16string& fileName, SelectionLists& lists, const TreeListing* listing,
                     LoadTrace* trace) {
  Platform& platform = Platform::Current();
  // Tells the trace why the file adds nothing; the text is made only when there is a trace.
  PackageNames names;  // known once the package element is read
  // names is captured by reference: failures before the package element is read report an empty id
  // and group.
  const auto leftOut = [&](std::u16string_view reason, const std::u16string& detail = {}) {
    if (trace) trace->PackageLeftOut(fileName, names, std::u16string(reason) + detail);
  };
  std::u16string source;
  try {
    source = ReadTextFile(fileName);
  } catch (const KorvelError& error) {
    // A description that cannot be read names nothing to install.
    return leftOut(u"the file cannot be read: ", error.Message());
  }
  const std::u16string directory = DirectoryOf(fileName);
  TXMLFile document;
  // source is moved in; no reason back means the document has a first child, the package.
  if (const std::optional<std::u16string_view> why = ReadPackageDocument(std::move(source), directory, document))
    return leftOut(*why);
  TXMLNode* package = document.Document.Children.Get(0);
  if (trace) names = {package->Attributes.ValueOf(u"id", u""), package->Attributes.ValueOf(u"group", u"")};

  // Package checks; the last "install" element holds the commands.
  bool verdict = true;
  std::u16string why;
  TXMLNode* install = nullptr;
  for (int i = 0; i < package->ChildCount(); ++i) {
    TXMLNode* child = package->Children.Get(i);
    const std::u16string name = Lowered(child);
    if (name == u"install") install = child;
    // After the first failing check no further check is evaluated, so why keeps that check's
    // reason; the loop still runs on to find the last install element.
    if (verdict && name == u"check") verdict = EvaluateCheck(child, trace ? &why : nullptr);
  }
  // A failing check is reported before a missing install element.
  if (!verdict) return leftOut(u"package check: ", why);
  if (install == nullptr) return leftOut(u"the package has no install element");

  const std::u16string loweredArch = platform.LowerCase(CurrentOS().ArchName());
  // Counts only cmd children, from 1, so other elements between them do not shift the numbers the
  // trace reports.
  int commandNumber = 0;
  for (int i = 0; i < install->ChildCount(); ++i) {
    TXMLNode* cmd = install->Children.Get(i);
    if (Lowered(cmd) != u"cmd") continue;
    ++commandNumber;
    const std::u16string debug = platform.LowerCase(cmd->Attributes.ValueOf(u"debug", u"0"));
    const std::u16string cmdArch = platform.LowerCase(cmd->Attributes.ValueOf(u"arch", u"*"));
    // The path is lowered before environment expansion, so inserted values keep the environment's
    // case.
    std::u16string path = platform.LowerCase(cmd->Attributes.ValueOf(u"path", u""));
    const std::u16string param = cmd->Attributes.ValueOf(u"param", u"");
    const std::u16string cmdName = cmd->Attributes.ValueOf(u"name", u"");
    if (path.find(u'%') != std::u16string::npos) path = ExpandEnvironment(path);
    // A path without ':' is taken as relative to the package folder: "setup\a.exe" in "D:\p\"
    // becomes "D:\p\setup\a.exe".
    if (path.find(u':') == std::u16string::npos) path = directory + path;
    const InstallerIntegrity integrity = IntegrityOf(cmd);

    // Tests run in order (arch, integrity, file, checks); the first that fails gives the reason,
    // and later ones are not evaluated.
    bool listed = cmdArch == u"*" || cmdArch == loweredArch;
    std::u16string reason;  // why the command is left out, when traced
    if (!listed) {
      if (trace) reason = u"arch " + cmdArch + u" does not match " + loweredArch;
    } else if (RunOptions.RequireIntegrity && !integrity.Demanded()) {
      listed = false;
      if (trace) reason = kNoIntegrityReason;
    } else if ((listing != nullptr && listing->CertainlyMissing(path)) || !platform.FileExists(path)) {
      listed = false;
      if (trace) reason = u"installer file " + path + u" does not exist";
    } else if (!ChecksHold(cmd, trace ? &why : nullptr)) {
      listed = false;
      if (trace) reason = u"command check: " + why;
    }
    if (!listed) {
      if (trace) {
        // A command without a name is shown under the package's name.
        const std::u16string shown = cmdName.empty() ? package->Attributes.ValueOf(u"name", u"") : cmdName;
        trace->CommandLeftOut(fileName, names, commandNumber, shown, path, reason);
      }
      continue;
    }

    TXMLAttributeList& a = package->Attributes;
    // Missing attributes fall back to defaults: priority "50", and checked is true only for a
    // missing or exactly "1" value.
    lists.AddCommandRow({a.ValueOf(u"priority", u"50"), a.ValueOf(u"group", u""), a.ValueOf(u"id", u""),
                         a.ValueOf(u"name", u""), cmdName, path, param, a.ValueOf(u"desc", u""),
                         a.ValueOf(u"prereq", u""), debug, a.ValueOf(u"checked", u"1") == u"1", integrity,
                         ParseCount(cmd->Attributes.ValueOf(u"timeout"))});
  }
}
