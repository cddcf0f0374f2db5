// The command line of KorvelPlan:
//
//   KorvelPlan [--profile FILE | --profiles DIR | --os RELEASE [--arch ARCH] [--lang LCID]
//              [--wow64 0|1] | --this-machine] [--settings FILE] [--app-path PATH] [--silent]
//              [--require-integrity] [--json] [--lint-only] TREE
//   KorvelPlan hash TREE
//   KorvelPlan report [--all-runs] [--json] [--html FILE] DIR...   (planner/cli/report_command.h)
//
// plans TREE for the machine a profile describes (with --profiles, for every "*.xml" profile of
// DIR, in the order of their file names, and shows which machine gets which package), lints its
// files, and writes the plan and the findings as text or, with --json, as one JSON document.
// --silent and --require-integrity plan a start with Korvel's /silent and /requireintegrity.
// --lint-only lints without planning and needs no profile. --this-machine (on Windows) plans
// for the machine KorvelPlan runs on, with Korvel in TREE.
//
// hash prints, for every command whose installer file is in TREE, the package file, the
// command's number and the sha256 to write on it, with the signer and the machine's verdict when
// the file is signed (read on the machine KorvelPlan runs on where there is one, Windows; none
// is read elsewhere). It ends with kPlanClean, or kPlanUsageError when an installer cannot be
// read or the command line is wrong.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Platform;

// Makes the machine KorvelPlan runs on, with Korvel in appPath; none where there is no such
// machine to ask (Linux).
using ThisMachineFactory = std::function<std::unique_ptr<Platform>(const std::u16string& appPath)>;

// Exit codes.
inline constexpr int kPlanClean = 0;       // no warning or error (information may be there)
inline constexpr int kPlanWarnings = 1;    // warnings, no error
inline constexpr int kPlanErrors = 2;      // an error: a file that yields nothing, a cycle
inline constexpr int kPlanUsageError = 3;  // a usage or input error (told on the error text)

// Runs the command with arguments (the program's name not included); out and err receive UTF-8.
int RunPlanCommand(const std::vector<std::u16string>& arguments, std::string& out, std::string& err,
                   const ThisMachineFactory& thisMachine = {});
