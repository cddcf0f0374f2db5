/*
 * Renders one Plan as readable text: a machine header, then either the note that no window is
 * shown or both row views, the countdown, any pending restart and the numbered command lines, then
 * the packages left out. AddView starts a new group header whenever a row's group differs from the
 * row before, so rows of one group that are not adjacent get a second header.
 */
#include "planner/plan/plan_text.h"

#include <optional>
#include <string>
#include <utility>

#include "sysinfo/number_text.h"

namespace {

// One view: a header line per group as the rows come, one line per row.
void AddView(std::u16string& out, const std::u16string& title, const std::vector<PlanRow>& rows, bool details) {
  out += title + u"\n";
  if (rows.empty()) out += u"  (no rows)\n";
  // first forces a header for the first row even when its group is empty and so equals the
  // starting group.
  bool first = true;
  std::u16string group;
  for (const PlanRow& row : rows) {
    if (first || row.Group != group) {
      out += u"  " + (row.Group.empty() ? std::u16string(u"(no group)") : row.Group) + u"\n";
      group = row.Group;
      first = false;
    }
    out += std::u16string(u"    [") + (row.Checked ? u"x" : u" ") + u"] " + row.Name;
    if (details) {
      out += u": " + row.Path + (row.Param.empty() ? u"" : u" " + row.Param);
      if (row.Integrity.Demanded()) out += u"  " + IntegrityText(row.Integrity);
      if (row.TimeoutSeconds > 0) out += u"  (ended after " + DecimalText(row.TimeoutSeconds) + u" s)";
    }
    else out += u"  (" + row.Caption + (row.Prereq.empty() ? u"" : u", needs " + row.Prereq) + u")";
    out += u"\n";
  }
}

}  // namespace

std::u16string IntegrityText(const InstallerIntegrity& integrity) {
  std::u16string out;
  const std::pair<const char16_t*, const std::optional<std::u16string>*> values[] = {
      {u"sha256", &integrity.Sha256}, {u"signer", &integrity.Signer}, {u"thumbprint", &integrity.Thumbprint}};
  for (const auto& [name, value] : values) {
    // Present attributes are joined by single blanks, e.g. sha256 and signer alone give sha256="…"
    // signer="…".
    if (*value) out += (out.empty() ? u"" : u" ") + (name + (u"=\"" + **value + u"\""));
  }
  return out;
}

std::u16string PlanText(const Plan& plan) {
  std::u16string out;
  out += u"Machine: " + plan.ProfileName + u": Windows " + plan.ReferenceVersion + u", " + plan.Architecture +
         (plan.Wow64 ? u", 32-bit Korvel on 64-bit Windows" : u"") + u", language " + DecimalText(plan.Language) + u"\n";
  out += u"Korvel in: " + plan.AppPath + u"\n";
  out += u"Settings file: " + (plan.SettingsFile.empty() ? std::u16string(u"none") : plan.SettingsFile) + u"\n";
  out += u"Package files: " + DecimalText(plan.PackageFiles.size()) + u"\n\n";

  // A plan without a window lists no views, countdown or commands, but its not-offered list still
  // follows.
  if (!plan.WindowShown) {
    out += u"Nothing to install: Korvel shows no window";
    out += plan.Message.empty() ? std::u16string(u" and ends.\n") : u", says \"" + plan.Message + u"\" and ends.\n";
  } else {
    AddView(out, u"Installation (one row per package)", plan.MainRows, false);
    AddView(out, u"Detailliert (one row per command)", plan.DetailRows, true);
    out += u"\nCountdown: " + DecimalText(plan.CountdownSeconds) + u" s, " +
           (plan.CountdownRunning ? u"running" : u"paused or off") + u"\n";
    if (!plan.PendingRestartMarks.empty()) {
      out += u"Pending restart:";
      for (const std::u16string& mark : plan.PendingRestartMarks) out += u" " + mark;
      out += plan.StoppedForPendingRestart ? u" (the settings say stop: Korvel starts nothing, exit code 350)\n"
                                           : u" (reported only)\n";
    }
    out += u"Run, in this order (each as if it succeeded):\n";
    // With no commands, the reason shown depends on whether a pending restart stopped the run.
    if (plan.Commands.empty()) out += plan.StoppedForPendingRestart ? u"  (nothing: a restart is pending)\n" : u"  (nothing checked)\n";
    for (std::size_t i = 0; i < plan.Commands.size(); ++i)
      out += u"  " + DecimalText(i + 1) + u". " + plan.Commands[i] + u"\n";
    if (plan.Restart) out += u"  then the machine restarts\n";
  }

  if (!plan.LeftOut.Items.empty()) {
    out += u"\nNot offered:\n";
    for (const NotOffered& left : plan.LeftOut.Items) {
      out += u"  " + left.File;
      // Command 0 stands for the whole package file, so only the file and the reason are printed.
      if (left.Command > 0) out += u", command " + DecimalText(left.Command) + u" \"" + left.Name + u"\" (" + left.Path + u")";
      out += u": " + left.Reason + u"\n";
    }
  }
  return out;
}
