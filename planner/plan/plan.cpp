/*
 * Runs the installer's own start-up and installation run against a given Platform, under a
 * ScopedPlatform, and records what it lists and would execute. PlanOn sets up Korvel's
 * process-wide state through KorvelModules, then calls StartUp with PlanHost, which loads packages
 * into SelectionLists and writes the discovered files, the left-out packages and the no-elements
 * message into the Plan. Only if start-up asks for the main window does RunInstallation run, over
 * PlanWindow, PlanLog, PlanSystem and PlanRecorder, which note commands and the restart instead of
 * carrying them out. The lint and installer-listing entry points use the same scoped machine to
 * find package files as Korvel does.
 */
#include "planner/plan/plan.h"

#include <memory>

#include "installer/startup/file_search.h"
#include "installer/startup/not_offered.h"
#include "installer/startup/package_loader.h"
#include "installer/startup/run_options.h"
#include "installer/startup/settings.h"
#include "installer/startup/start_up.h"
#include "installer/startup/translations.h"
#include "installer/startup/tree_listing.h"
#include "installer/startup/xml_settings.h"
#include "installer/texts/message_table.h"
#include "installer/window/model/selection_rules.h"
#include "installer/window/run/countdown.h"
#include "installer/window/run/install_run.h"
#include "installer/window/run/pause_timer.h"
#include "installer/window/run/run_rows.h"
#include "planner/profile/profile_machine.h"
#include "sysinfo/errors.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/startup_steps.h"

namespace {

// The countdown never ticks in a plan: its system timer is never armed.
class NoSystemTimer : public PauseTimerHost {
public:
  void KillTimer() override {}
  // Reports success so the countdown behaves as if armed, while Attach drops the callback, so
  // nothing ever fires.
  bool SetTimer(std::uint32_t) override { return true; }
  void Attach(std::function<void()>) override {}
};

// The load screen of a plan: Korvel's start-up with the loader, the search and the countdown,
// and no window.
class PlanHost : public StartUpHost {
public:
  // Keeps references only, so lists, countdown and plan must outlive the host; PlanOn declares all
  // three before it.
  PlanHost(SelectionLists& lists, TPauseTimer& countdown, Plan& plan)
      : lists_(lists), countdown_(countdown), plan_(plan) {}

  void DisableItemTooltips() override {}
  void SetClientSize(int, int) override {}
  void FillWorkArea() override {}
  void SetCaption(const std::u16string&) override {}
  std::vector<std::u16string> FindPackageFiles(const std::u16string& startDirectory) override {
    std::vector<std::u16string> files;
    // The same listing_ filled by the search is handed to every LoadPackage call, so the loader
    // sees the tree as this search found it.
    FindFiles(startDirectory, true, files, u"package.xml", &listing_);
    plan_.PackageFiles = files;
    return files;
  }
  void SetProgressMaximum(int) override {}
  void SetProgress(int) override {}
  // The loader writes left-out packages straight into plan_.LeftOut.
  void LoadPackage(const std::u16string& path) override { LoadPackageFile(path, lists_, &listing_, &plan_.LeftOut); }
  void LoadTranslations() override { ApplyTranslationFiles(lists_); }
  void StartCountdown() override { countdown_.SetEnabled(true); }
  void PauseClick() override { TogglePause(countdown_); }
  bool CountdownEnabled() override { return countdown_.Enabled(); }
  void SetCountdownEnabled(bool enabled) override { countdown_.SetEnabled(enabled); }
  // PlanOn runs the installation only when StartUp called this.
  void ShowMainWindow() override { plan_.WindowShown = true; }
  void Terminate() override {}
  WindowRef LoadScreenWindow() override { return 0; }
  // StartUp asks for these texts only for the box it shows instead of the window.
  std::u16string MessageText(const std::u16string& key) override {
    const std::u16string text = MessageTable().TextOf(key);
    // Only the no-elements text is kept as the plan's message; other keys are answered but not
    // recorded.
    if (key == u"msg_err_noelements") plan_.Message = text;
    return text;
  }

private:
  SelectionLists& lists_;
  TPauseTimer& countdown_;
  Plan& plan_;
  TreeListing listing_;
};

// The main window as the run sees it, over the plan's lists; nothing is shown.
class PlanWindow : public RunWindow {
public:
  explicit PlanWindow(SelectionLists& lists) : lists_(lists) {}
  // Rows come from the detail list, so the run works through the detail view, not the main one.
  int RowCount() override { return lists_.InstallListDetail.Count(); }
  RunRow Row(int index) override { return RunRowOf(lists_.InstallListDetail.Row(index)); }
  std::u16string GroupHeader(int group) override { return RunGroupHeader(lists_.InstallListDetail, group); }
  void DisableControls() override {}
  void StopCountdown() override {}
  void BringToFront() override {}
  void ShowCommandLine(const std::u16string&) override {}
  void ShowError(const std::u16string&, const std::u16string&) override {}
  // A fixed 6 units per UTF-16 unit, so "setup" measures 30; nothing is drawn, so the value only
  // has to be consistent.
  int MeasureText(const std::u16string& text) override { return static_cast<int>(text.size()) * 6; }
  bool RebootWhenFinish() override { return RunOptions.RebootWhenFinish; }

private:
  SelectionLists& lists_;
};

class PlanLog : public LogPane {
public:
  void Clear() override { text_.clear(); }
  void AddLogText(const std::u16string& text) override { text_ += text; }
  void AddLogHeader(const std::u16string& text) override { text_ += text; }
  std::u16string PlainText() override { return text_; }

private:
  std::u16string text_;
};

// Every command succeeds at once; the commands and the restart are only noted.
class PlanSystem : public RunSystem {
public:
  explicit PlanSystem(Plan& plan) : plan_(plan) {}
  CommandEnd RunAndWait(const std::u16string& command, const std::u16string& parameters, std::uint16_t,
                        std::uint32_t) override {
    // A kShutdownProgram command only sets Restart; any other is stored as command, a space, then
    // parameters, e.g. "setup.exe" and "/q" give "setup.exe /q", with the space kept even when
    // parameters are empty.
    if (command == kShutdownProgram) plan_.Restart = true;
    else plan_.Commands.push_back(command + u" " + parameters);
    return {};
  }
  void Wait(std::uint32_t) override {}
  bool SaveLog(const std::u16string&, const std::u16string&) override { return true; }
  void ProcessMessages() override {}
  void Terminate() override {}

private:
  Plan& plan_;
};

// Takes from the run's record what a plan shows of it: the pending restart and its rule.
class PlanRecorder : public RunRecorder {
public:
  explicit PlanRecorder(Plan& plan) : plan_(plan) {}
  std::u16string RunEnded(const RunRecord& record) override {
    plan_.PendingRestartMarks = record.PendingRestartMarks;
    plan_.StoppedForPendingRestart = record.StoppedForPendingRestart;
    return {};
  }
  void RestartNotStarted() override {}

private:
  Plan& plan_;
};

// The timeout falls back to RunOptions.Policy's default, so this must run while RunOptions still
// holds the plan's options, before KorvelModules resets them. Integrity is copied for every row.
std::vector<PlanRow> Rows(const ListModel& view) {
  std::vector<PlanRow> rows;
  for (int i = 0; i < view.Count(); ++i) {
    const ListRow& row = view.Row(i);
    rows.push_back({row.Checked, view.HeaderOf(row.Group), row.Caption, row.Name(), row.Id(), row.Path(),
                    row.Param(), row.Desc(), row.Prereq(), row.Integrity,
                    row.TimeoutSeconds.value_or(RunOptions.Policy.DefaultTimeoutSeconds)});
  }
  return rows;
}

// Korvel's process-wide state for one plan, released again on every path.
class KorvelModules {
public:
  KorvelModules() {
    // RunOptions is reset before the modules start and again after they finish, so a plan never
    // sees options left by an earlier one.
    RunOptions = TRunOptions{};
    InitSystemModules();
    InitLoadScreenModule();
    InitMessageTable();
  }
  ~KorvelModules() {
    FinalizeMessageTable();
    FinalizeLoadScreenModule();
    FinishSystemModules();
    RunOptions = TRunOptions{};
  }
  KorvelModules(const KorvelModules&) = delete;
  KorvelModules& operator=(const KorvelModules&) = delete;
};

// The package files of the tree that Korvel sits in on the current machine, found as Korvel finds
// them; Korvel's folder is set up for AppStartPath() on the way.
std::vector<std::u16string> TreePackageFiles() {
  // LintOn and TreeInstallersOn reach this without KorvelModules, so this call is what sets the
  // folder they search.
  InitAppStartPath();
  std::vector<std::u16string> packages;
  FindFiles(AppStartPath(), true, packages, u"package.xml");
  return packages;
}

}  // namespace

Plan MakePlan(const PlanRequest& request) {
  // The machine lives only for this call; PlanOn does all the work on it.
  ProfileMachine machine(request.Profile, request.Tree, request.AppPath, request.SettingsFile);
  return PlanOn(machine, request.Profile.Name, request.Profile.Release, request.Switches);
}

Plan PlanOn(Platform& machine, const std::u16string& name, const std::u16string& release,
            const PlanSwitches& switches) {
  // Declared before modules, so it is destroyed after them and the modules are finalized while
  // this machine is still in place.
  ScopedPlatform scoped(machine);
  KorvelModules modules;
  // Switches can only turn these options on; a false switch leaves whatever the options already
  // hold.
  if (switches.Silent) RunOptions.SilentMode = true;
  if (switches.RequireIntegrity) RunOptions.RequireIntegrity = true;

  Plan plan;
  plan.ProfileName = name;
  plan.Release = release;
  plan.ReferenceVersion = CurrentOS().Version.ToString();
  plan.Architecture = CurrentOS().ArchName();
  plan.Wow64 = machine.IsWow64();
  plan.Language = static_cast<std::uint32_t>(UserLanguage().LanguageID);
  plan.AppPath = AppStartPath();
  // If no candidate loads, SettingsFile stays empty.
  if (SettingsElement() != nullptr) {
    // The candidates in Korvel's order: the first that holds a node is the one it reads.
    for (const std::u16string& candidate : SettingsCandidates()) {
      TXMLFile document;
      if (LoadSettingsDocument(document, {candidate})) {
        plan.SettingsFile = candidate;
        break;
      }
    }
  }

  std::unique_ptr<XmlSettings> settings;
  // options.Settings is a raw pointer into this object, so settings must stay alive until StartUp
  // returns.
  if (TXMLNode* element = SettingsElement()) settings = std::make_unique<XmlSettings>(*element);
  StartUpOptions options;
  options.AppStartPath = AppStartPath();
  options.DebugMode = false;  // a plan shows no debug boxes
  options.SilentMode = RunOptions.SilentMode;
  options.Settings = settings.get();

  TPauseTimer countdown(std::make_unique<NoSystemTimer>());
  // The countdown stays disabled unless the host's StartCountdown or SetCountdownEnabled enables
  // it during StartUp.
  countdown.SetEnabled(false);
  SelectionLists lists;
  PlanHost host(lists, countdown, plan);
  StartUp(lists, host, options, RunOptions.CountdownSeconds);

  // Read after StartUp, when loading, translations and sorting are done.
  plan.MainRows = Rows(lists.InstallList);
  plan.DetailRows = Rows(lists.InstallListDetail);
  plan.CountdownSeconds = RunOptions.CountdownSeconds;
  plan.CountdownRunning = countdown.Enabled();
  // Without the window no run happens, so Commands stays empty and Restart false.
  if (plan.WindowShown) {
    PlanWindow window(lists);
    PlanLog log;
    PlanSystem system(plan);
    RunTexts texts;
    texts.Finished = MessageTable().Text(MessageKey::Fin);
    texts.FailedPrefix = MessageTable().Text(MessageKey::ErrFailed);
    PlanRecorder recorder(plan);
    // The recorder copies the pending restart marks and the stop decision into the plan when the
    // run ends.
    RunInstallation(window, log, system, texts, RunOptions.Policy, &recorder);
  }
  return plan;
}

std::vector<LintFinding> LintPlanTree(const PlanRequest& request) {
  ProfileMachine machine(request.Profile, request.Tree, request.AppPath, request.SettingsFile);
  return LintOn(machine);
}

std::vector<LintFinding> LintOn(Platform& machine) {
  ScopedPlatform scoped(machine);
  // Translation files are searched non-recursively, only as *.xml directly in the translation
  // folder.
  const std::vector<std::u16string> packages = TreePackageFiles();
  std::vector<std::u16string> translations;
  FindFiles(AppStartPath() + u"translation", false, translations, u"*.xml");
  return LintTree(AppStartPath(), packages, translations);
}

std::vector<TreeInstaller> TreeInstallersOf(const PlanRequest& request) {
  ProfileMachine machine(request.Profile, request.Tree, request.AppPath, request.SettingsFile);
  return TreeInstallersOn(machine);
}

std::vector<TreeInstaller> TreeInstallersOn(Platform& machine) {
  ScopedPlatform scoped(machine);
  const std::vector<std::u16string> packages = TreePackageFiles();
  return TreeInstallers(AppStartPath(), packages);
}
