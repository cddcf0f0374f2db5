// KP113 (variables Korvel ignores), KP114 (command paths that name no file) and KP123 (time limits
// of commands that are no number of seconds), with the text replacements of the package loader
// that they depend on and the installer file a command names.
#include "installer/startup/package_loader.h"
#include "installer/startup/placeholders.h"
#include "installer/startup/run_options.h"
#include "planner/lint/file_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/platform.h"

PackageText::PackageText(TXMLNode* package, std::u16string appStartPath, std::u16string packageDirectory,
                         std::size_t sourceLength)
    : appStartPath_(std::move(appStartPath)),
      packageDirectory_(std::move(packageDirectory)),
      limit_(PackageTextLimit(sourceLength)) {
  variables_ = VariableReplacements(package);
}

std::optional<std::u16string> PackageText::WithVariables(const std::u16string& value) const {
  // Every pattern starts with "%", so a value without one comes out as it went in.
  if (value.find(u'%') == std::u16string::npos) return value;
  return ReplaceAllIgnoringCase(value, variables_, limit_);
}

std::optional<std::u16string> PackageText::WithFolders(const std::u16string& value) const {
  std::optional<std::u16string> replaced = WithVariables(value);
  if (!replaced) return std::nullopt;
  return ReplaceAllIgnoringCase(std::move(*replaced), FolderReplacements(appStartPath_, packageDirectory_), limit_);
}

void LintVariable(LocatedDocument& document, TXMLNode& variable, FileReport& report) {
  const std::u16string name = variable.Attributes.ValueOf(u"name", u"");
  const std::u16string value = variable.Attributes.ValueOf(u"value", u"");
  if (name.empty()) {
    report.Add("KP113", document.ValueOf(&variable, u"name"),
               "variable without a name (value " + Quoted(value) + ") is ignored by Korvel");
  } else if (value.empty()) {
    report.Add("KP113", document.ValueOf(&variable, u"value"),
               "variable " + Quoted(name) + " has an empty value, so Korvel ignores it and %" + Shown(name) +
                   "% stays in the text");
  }
}

std::optional<std::u16string> InstallerInTree(TXMLNode& cmd, const PackageText& text) {
  const std::optional<std::u16string> named = text.WithVariables(cmd.Attributes.ValueOf(u"path", u""));
  if (!named) return std::nullopt;
  const std::u16string lowered = Platform::Current().LowerCase(*named);
  // Only paths that lead into the tree: relative ones (the loader puts the package folder in
  // front) and those starting with "%package%\" or "%app%\". Paths through other placeholders
  // depend on the machine, absolute ones lie outside the tree.
  const bool fromFolder = lowered.rfind(u"%package%\\", 0) == 0 || lowered.rfind(u"%app%\\", 0) == 0;
  const std::optional<std::u16string> resolved = text.WithFolders(*named);
  if (!resolved || resolved->find(u'%') != std::u16string::npos) return std::nullopt;
  if (!fromFolder && resolved->find(u':') != std::u16string::npos) return std::nullopt;
  return fromFolder ? *resolved : text.PackageDirectory() + *resolved;
}

void LintCommandPath(LocatedDocument& document, TXMLNode& cmd, const PackageText& text, FileReport& report) {
  const std::optional<std::u16string> path = InstallerInTree(cmd, text);
  if (!path || Platform::Current().FileExists(*path)) return;
  const std::u16string written = cmd.Attributes.ValueOf(u"path", u"");
  if (written.empty()) {
    report.Add("KP114", document.ValueOf(&cmd, u"path"),
               "cmd has no path: Korvel looks for the package folder itself as the installer and never lists the command");
    return;
  }
  report.Add("KP114", document.ValueOf(&cmd, u"path"),
             "command path " + Quoted(written, 260) + " names no file: " + Quoted(*path, 260) +
                 " does not exist, so Korvel never lists the command");
}

void LintTimeout(LocatedDocument& document, TXMLNode& cmd, const PackageText& text, FileReport& report) {
  if (cmd.Attributes.IndexOf(u"timeout", true) < 0) return;
  const std::optional<std::u16string> timeout = text.WithVariables(cmd.Attributes.ValueOf(u"timeout", u""));
  if (!timeout || ParseCount(*timeout)) return;  // read as the loader reads it
  report.Add("KP123", document.ValueOf(&cmd, u"timeout"),
             "timeout " + Quoted(*timeout) +
                 " is not a whole number of seconds (decimal digits only, at most 4294967295; 0 means no limit), so "
                 "Korvel gives the command the settings' time limit instead");
}
