// A plan: what Korvel would list and run for a package tree on the machine a profile describes.
// It is made by Korvel's own start-up and installation run, on a ProfileMachine instead of the
// real system, so every rule (discovery, loading, placeholders, checks, translations, sorting,
// the check rules and the run's order and command lines) is the installer's, not a copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/startup/not_offered.h"
#include "installer/window/model/installer_integrity.h"
#include "planner/lint/lint_files.h"
#include "planner/lint/package_lint.h"
#include "planner/profile/machine_profile.h"

struct PlanRow {
  bool Checked = false;
  std::u16string Group;  // the group's header as shown; empty: no group
  std::u16string Caption, Name, Id, Path, Param, Desc, Prereq;
  // What the package says the command's installer must be, as the loader read it; a detail row's
  // only (a main row stands for the whole package).
  InstallerIntegrity Integrity;
  // The time limit the run gives the command, in seconds: its own "timeout", else the settings'
  // default; 0: none. A detail row's only.
  std::uint32_t TimeoutSeconds = 0;
};

struct Plan {
  std::u16string ProfileName;
  std::u16string Release;           // the profile's release name
  std::u16string ReferenceVersion;  // the Windows reference version Korvel identifies
  std::u16string Architecture;      // "x86", "x64", "IA64"
  bool Wow64 = false;
  std::uint32_t Language = 0;
  std::u16string AppPath;       // where Korvel sits
  std::u16string SettingsFile;  // the settings file Korvel reads; empty: none
  std::vector<std::u16string> PackageFiles;  // in discovery order
  std::vector<PlanRow> MainRows, DetailRows;
  bool WindowShown = false;  // false: nothing to install, and Korvel ends
  std::u16string Message;    // the text of a message box Korvel shows instead, if any
  std::int16_t CountdownSeconds = 0;
  bool CountdownRunning = false;  // false: paused, or disabled by the settings
  std::vector<std::u16string> Commands;  // the command lines of the run, in order
  bool Restart = false;                  // the run ends with a restart
  // The marks of a pending restart on the machine, and whether the settings' pendingrestart="stop"
  // makes the run start nothing because of them (Korvel then ends with 350 under /exitcode).
  std::vector<std::u16string> PendingRestartMarks;
  bool StoppedForPendingRestart = false;
  NotOfferedList LeftOut;  // what the loader left out, as the loader tells it
};

// The switches of Korvel's command line that a plan takes.
struct PlanSwitches {
  bool Silent = false;            // as with /silent
  bool RequireIntegrity = false;  // as with /requireintegrity
};

struct PlanRequest {
  std::filesystem::path Tree;              // the package tree on disk
  MachineProfile Profile;
  std::u16string AppPath = u"C:\\Korvel\\";
  std::filesystem::path SettingsFile;      // in place of the tree's Korvel.XML; empty: none
  PlanSwitches Switches;
};

class Platform;
class ProfileMachine;

// Plans the tree. Korvel's process-wide state (options, system description, message table,
// settings) is set up for the plan and released after it, so plans may follow one another.
// Raises KorvelError when the tree cannot be planned at all.
Plan MakePlan(const PlanRequest& request);
// The same on a machine already made (a profile's with its tree in memory, or the real system),
// named name and release in the plan, Korvel started with switches. Korvel's program file is the
// one the machine reports; a settings file's RequireIntegrity="1" counts as it does for Korvel.
Plan PlanOn(Platform& machine, const std::u16string& name, const std::u16string& release,
            const PlanSwitches& switches);

// The lint findings of the request's tree: its package files as Korvel finds them and the
// translation files it would try, read as on the request's machine.
std::vector<LintFinding> LintPlanTree(const PlanRequest& request);
std::vector<LintFinding> LintOn(Platform& machine);

// The installer files of the request's tree that its commands name, as TreeInstallers finds and
// reads them in the package files Korvel finds; on the request's machine, or on machine.
std::vector<TreeInstaller> TreeInstallersOf(const PlanRequest& request);
std::vector<TreeInstaller> TreeInstallersOn(Platform& machine);
