/*
 * Turns the KorvelPlan command line into text on out and err and an exit code. The "hash" and
 * "report" words are sent to their own runners first; any other call goes through Parse, a check
 * that the tree is a folder, and then either a platform built for this machine by the factory or
 * one or more machine profiles. The tree is linted once, while a plan is made for each machine and
 * shown as one plan, a matrix or JSON. A KorvelError thrown on the way becomes a usage-error exit
 * with its message on err.
 */
#include "planner/cli/plan_command.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "planner/cli/report_command.h"
#include "planner/plan/plan.h"
#include "planner/plan/plan_json.h"
#include "planner/plan/plan_matrix.h"
#include "planner/plan/plan_text.h"
#include "planner/profile/profile_machine.h"
#include "sysinfo/ascii_case.h"
#include "sysinfo/errors.h"
#include "sysinfo/integer_text.h"
#include "sysinfo/number_text.h"

namespace fs = std::filesystem;

namespace {

// Appended after every parse failure and every wrong hash call, so the caller always sees the full
// syntax.
constexpr char kUsage[] =
    "usage: KorvelPlan [--profile FILE | --profiles DIR | --os RELEASE [--arch x86|x64|ia64] [--lang LCID]\n"
    "                  [--wow64 0|1] | --this-machine] [--settings FILE] [--app-path PATH] [--silent]\n"
    "                  [--require-integrity] [--json] [--lint-only] TREE\n"
    "       KorvelPlan hash TREE\n"
    "       KorvelPlan report [--all-runs] [--json] [--html FILE] DIR...\n";

// An empty string stands for an option not given; arch, language and appPath have defaults, so a
// bare "--os win7-sp1 TREE" plans for x64 with language 1031.
struct Options {
  std::u16string profileFile, profileFolder, release, arch = u"x64", language = u"1031", wow64, settingsFile;
  std::u16string appPath = u"C:\\Korvel\\", tree;
  bool json = false, lintOnly = false, thisMachine = false;
  PlanSwitches switches;
};

// The options, or nothing after telling err what is wrong.
std::optional<Options> Parse(const std::vector<std::u16string>& arguments, std::string& err) {
  Options options;
  // Returning the empty optional lets each check end with "return fail(...)" while err collects
  // the message and the usage.
  const auto fail = [&](const std::string& what) -> std::optional<Options> {
    err += "KorvelPlan: " + what + "\n" + kUsage;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    std::u16string* value = nullptr;
    bool* flag = nullptr;
    if (argument == u"--profile") value = &options.profileFile;
    else if (argument == u"--profiles") value = &options.profileFolder;
    else if (argument == u"--os") value = &options.release;
    else if (argument == u"--arch") value = &options.arch;
    else if (argument == u"--lang") value = &options.language;
    else if (argument == u"--wow64") value = &options.wow64;
    else if (argument == u"--settings") value = &options.settingsFile;
    else if (argument == u"--app-path") value = &options.appPath;
    else if (argument == u"--silent") flag = &options.switches.Silent;
    else if (argument == u"--require-integrity") flag = &options.switches.RequireIntegrity;
    else if (argument == u"--json") flag = &options.json;
    else if (argument == u"--lint-only") flag = &options.lintOnly;
    else if (argument == u"--this-machine") flag = &options.thisMachine;
    // A flag takes no argument, but a value option takes the next argument as it is, even one that
    // starts with a dash.
    if (flag) {
      *flag = true;
    } else if (value) {
      if (i + 1 == arguments.size()) return fail(ToUtf8(argument) + " needs a value");
      *value = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == u'-') {
      return fail("unknown option " + ToUtf8(argument));
    } else if (options.tree.empty()) {
      options.tree = argument;
    } else {
      return fail("more than one tree: " + ToUtf8(argument));
    }
  }
  if (options.tree.empty()) return fail("no tree given");
  // The bools add up as 0 or 1, so "--os win7-sp1 --this-machine" gives 2 and fails; zero is
  // allowed only for a lint alone.
  const int machines = !options.profileFile.empty() + !options.profileFolder.empty() + !options.release.empty() +
                       options.thisMachine;
  if (machines > 1 || (machines == 0 && !options.lintOnly))
    return fail("give one of --profile, --profiles, --os or --this-machine");
  if (options.thisMachine && !options.settingsFile.empty()) return fail("--settings does not go with --this-machine");
  if (!options.wow64.empty() && options.wow64 != u"0" && options.wow64 != u"1") return fail("--wow64 takes 0 or 1");
  return options;
}

// The machines to plan for, each with its column heading.
std::vector<std::pair<std::u16string, MachineProfile>> Machines(const Options& options) {
  std::vector<std::pair<std::u16string, MachineProfile>> machines;
  if (!options.profileFile.empty()) {
    const fs::path file(options.profileFile);
    machines.emplace_back(file.stem().u16string(), ReadProfile(file));
  } else if (!options.profileFolder.empty()) {
    std::vector<fs::path> files;
    std::error_code error;
    // The loop stops at the first error, and the error is reported only after the loop ends.
    for (fs::directory_iterator it(fs::path(options.profileFolder), error), end; !error && it != end; it.increment(error)) {
      // The extension is lowered first, so "PC.XML" counts as a profile just as "pc.xml" does.
      if (AsciiLowered(it->path().extension().u16string()) == u".xml") files.push_back(it->path());
    }
    if (error) throw KorvelError(u"EProfileError", options.profileFolder + u": the folder cannot be read");
    if (files.empty()) throw KorvelError(u"EProfileError", options.profileFolder + u": no profile (*.xml) in it");
    // Sorting by path gives the matrix columns a fixed order whatever order the folder lists its
    // files in.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) machines.emplace_back(file.stem().u16string(), ReadProfile(file));
  } else {
    const std::optional<std::int32_t> language = ParseInteger(options.language, HexNumbers::SignedValue);
    // The value is parsed as an integer, so "--lang de" fails and "--lang -1" is refused, and the
    // cast below never sees a negative.
    if (!language || *language < 0)
      throw KorvelError(u"EProfileError", u"--lang " + options.language + u" is no number");
    // An empty --wow64 leaves the choice to MakeProfile, "1" asks for true and "0" for false.
    MachineProfile profile = MakeProfile(options.release, options.arch,
                                         options.wow64.empty() ? std::nullopt : std::optional<bool>(options.wow64 == u"1"),
                                         static_cast<std::uint32_t>(*language));
    machines.emplace_back(profile.Name, std::move(profile));
  }
  return machines;
}

std::string FindingsText(const std::vector<LintFinding>& findings) {
  std::string out = findings.empty() ? "Findings: none\n" : "Findings:\n";
  for (const LintFinding& finding : findings) {
    out += "  " + ToUtf8(finding.File);
    // A line number of 0 or less means the finding has no position, so only the file is printed.
    if (finding.Line > 0) out += ":" + std::to_string(finding.Line) + ":" + std::to_string(finding.Column);
    out += ": " + finding.Code + " " + SeverityName(finding.Severity) + ": " + finding.Message + "\n";
  }
  return out;
}

int ExitCode(const std::vector<LintFinding>& findings) {
  // Errors outrank warnings: one error among many warnings still gives kPlanErrors.
  const auto any = [&](LintSeverity severity) {
    return std::any_of(findings.begin(), findings.end(), [&](const LintFinding& f) { return f.Severity == severity; });
  };
  if (any(LintSeverity::Error)) return kPlanErrors;
  return any(LintSeverity::Warning) ? kPlanWarnings : kPlanClean;
}

// The tree's folder as a Windows path with a trailing backslash, for Korvel on this machine.
std::u16string FolderPath(const fs::path& tree) {
  std::error_code error;
  // lexically_normal removes "." and ".." parts, and the slash loop makes "tree/sub" end as, for
  // example, "C:\work\tree\sub\".
  std::u16string path = fs::absolute(tree, error).lexically_normal().u16string();
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return path;
}

// True when the tree is a folder; else tells err.
bool IsFolder(const std::u16string& tree, std::string& err) {
  std::error_code error;
  if (fs::is_directory(fs::path(tree), error)) return true;
  err += "KorvelPlan: " + ToUtf8(tree) + " is no folder\n";
  return false;
}

// The machine a tree is read on when none is asked for (a lint alone, the hashes): any profile
// serves, since every one reads the tree's files from the disk.
MachineProfile AnyMachine() { return MakeProfile(u"win7-sp1", u"x64", std::nullopt, 1031); }

// One line per installer file: where its command is, and what to write on it.
std::string HashText(const std::vector<TreeInstaller>& installers) {
  if (installers.empty()) return "No command names an installer file of the tree.\n";
  std::string out;
  for (const TreeInstaller& installer : installers) {
    out += ToUtf8(installer.PackageFile) + ", command " + std::to_string(installer.Command) + " (" +
           ToUtf8(installer.Path) + "): ";
    if (!installer.Digest) {
      out += "cannot be read: " + ToUtf8(installer.Error) + "\n";
      continue;
    }
    const SignatureFacts& signature = installer.Signature;
    // Korvel's reader ends a value at the first quote of either kind, so a name with one in it
    // cannot be written; the certificate's thumbprint names the signer instead.
    const bool writable = signature.SignerName.find_first_of(u"\"'") == std::u16string::npos;
    InstallerIntegrity integrity;
    integrity.Sha256 = Sha256Hex(*installer.Digest);
    // Without a signer that can be written, the text carries the hash alone.
    if (!signature.SignerName.empty() && writable) integrity.Signer = signature.SignerName;
    out += ToUtf8(IntegrityText(integrity));
    if (!signature.SignerName.empty()) {
      out += "  (";
      if (!writable) {
        out += "signer " + ToUtf8(signature.SignerName) + " cannot be written, since a quote ends a value: thumbprint=\"" +
               ToUtf8(signature.Thumbprint) + "\" names its certificate; ";
      }
      // A status of 0 means trusted; any other value is shown as eight hex digits, such as
      // 0x800B0100.
      out += signature.Status == 0 ? std::string("signature valid and trusted on this machine)")
                                   : "signature not trusted on this machine: 0x" + HexText<char>(signature.Status, 8) + ")";
    }
    out += "\n";
  }
  return out;
}

// KorvelPlan hash TREE.
int RunHash(const std::vector<std::u16string>& arguments, std::string& out, std::string& err,
            const ThisMachineFactory& thisMachine) {
  // Exactly "hash TREE" is accepted; a second word, or a tree starting with a dash, is a usage
  // error.
  if (arguments.size() != 2 || arguments[1].empty() || arguments[1][0] == u'-') {
    err += std::string("KorvelPlan: hash takes one tree and nothing else\n") + kUsage;
    return kPlanUsageError;
  }
  const std::u16string& tree = arguments[1];
  if (!IsFolder(tree, err)) return kPlanUsageError;
  std::vector<TreeInstaller> installers;
  // With a factory, the installers are read through this machine's platform; without one, they are
  // read through a request for the default profile.
  if (thisMachine) {
    installers = TreeInstallersOn(*thisMachine(FolderPath(fs::path(tree))));
  } else {
    PlanRequest request;
    request.Tree = fs::path(tree);
    request.Profile = AnyMachine();
    installers = TreeInstallersOf(request);
  }
  out += HashText(installers);
  // The text for every installer is written first, but one file that could not be read still makes
  // the exit code a usage error.
  const bool unread = std::any_of(installers.begin(), installers.end(), [](const TreeInstaller& i) { return !i.Digest; });
  return unread ? kPlanUsageError : kPlanClean;
}

}  // namespace

int RunPlanCommand(const std::vector<std::u16string>& arguments, std::string& out, std::string& err,
                   const ThisMachineFactory& thisMachine) {
  try {
    // The subcommand words are checked before Parse, which would otherwise take "hash" or "report"
    // as the tree.
    if (!arguments.empty() && arguments[0] == u"hash") return RunHash(arguments, out, err, thisMachine);
    if (!arguments.empty() && arguments[0] == u"report") return RunReportCommand(arguments, out, err);
    const std::optional<Options> options = Parse(arguments, err);
    if (!options) return kPlanUsageError;
    const fs::path tree(options->tree);
    std::error_code error;
    if (!IsFolder(options->tree, err)) return kPlanUsageError;
    PlanRequest request;
    request.Tree = tree;
    request.AppPath = options->appPath;
    request.SettingsFile = fs::path(options->settingsFile);
    request.Switches = options->switches;
    // The settings file is checked up front, so a wrong path fails before any profile is read.
    if (!request.SettingsFile.empty() && !fs::is_regular_file(request.SettingsFile, error)) {
      err += "KorvelPlan: settings file " + ToUtf8(options->settingsFile) + " cannot be read\n";
      return kPlanUsageError;
    }

    std::vector<LintFinding> findings;
    std::vector<Plan> plans;
    std::vector<std::u16string> columns;
    if (options->thisMachine) {
      // A missing factory is how this code tells that it is not running on Windows.
      if (!thisMachine) {
        err += "KorvelPlan: --this-machine plans only on Windows\n";
        return kPlanUsageError;
      }
      const std::unique_ptr<Platform> machine = thisMachine(FolderPath(tree));
      findings = LintOn(*machine);
      // This branch fills no columns; its single plan is printed by PlanText under the name "this
      // machine".
      if (!options->lintOnly) plans.push_back(PlanOn(*machine, u"this machine", u"", options->switches));
    } else {
      std::vector<std::pair<std::u16string, MachineProfile>> machines;
      // With --lint-only no profile is read, even one named by --profile, and the lint runs on the
      // default machine.
      if (!options->lintOnly) machines = Machines(*options);
      // With several profiles the lint runs only against the first one, whose column comes first
      // after sorting.
      request.Profile = machines.empty() ? AnyMachine() : machines[0].second;
      findings = LintPlanTree(request);
      for (auto& [column, profile] : machines) {
        // Each profile is moved into the request, so the entries of machines are left emptied once
        // its plan is made.
        request.Profile = std::move(profile);
        plans.push_back(MakePlan(request));
        columns.push_back(column);
      }
    }

    if (options->json) {
      out += PlanJson(options->tree, plans, findings);
    } else {
      // A single plan, or none under --lint-only, falls through to the loop, so columns are needed
      // only for the matrix.
      if (plans.size() > 1) {
        out += ToUtf8(MatrixText(columns, plans)) + "\n";
      } else {
        for (const Plan& plan : plans) out += ToUtf8(PlanText(plan)) + "\n";
      }
      out += FindingsText(findings);
    }
    // The exit code follows the findings alone; what the plans hold does not change it.
    return ExitCode(findings);
  } catch (const KorvelError& error) {
    err += "KorvelPlan: " + ToUtf8(error.Message()) + "\n";
    return kPlanUsageError;
  }
}
