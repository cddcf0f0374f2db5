// Korvel: finds every package below its own folder, lists what this machine needs, counts down,
// installs, logs and ends.
#include <windows.h>

#include <exception>

#include "installer/program_modules.h"
#include "installer/result/exit_code.h"
#include "installer/result/result_reporter.h"
#include "installer/safe_dll_loading_win32.h"
#include "installer/startup/file_search.h"
#include "installer/startup/package_loader.h"
#include "installer/startup/run_options.h"
#include "installer/startup/settings.h"
#include "installer/startup/translations.h"
#include "installer/startup/tree_listing.h"
#include "installer/startup/win32/load_screen_win32.h"
#include "installer/startup/win32/start_up_win32.h"
#include "installer/startup/xml_settings.h"
#include "installer/texts/message_table.h"
#include "installer/window/run/message_box.h"
#include "installer/window/win32/countdown_timer_win32.h"
#include "installer/window/win32/main_window_win32.h"
#include "installer/window/win32/run_system_win32.h"
#include "sysinfo/errors.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"
#include "sysinfo/startup_steps.h"
#include "sysinfo/win32/platform_win32.h"

namespace {

void InitWindowModule() {
  InitMessageTable();
  InitCountdownTimer();
}

void FinalizeWindowModule() {
  ReleaseCountdownTimer();
  FinalizeMessageTable();
}

// The program's parts, in the order they start; they finish in the reverse order. Which DLLs
// are bound before redirection goes off, and why: installer/safe_dll_loading_win32.h.
const ProgramModule kModules[] = {
    {InitLibraries, FinishLibraries},                   // kernel32 held for the functions looked up at run time
    {InitAppStartPath, nullptr},                        // the program's folder
    {InitOSInfo, FinishOSInfo},                         // the Windows version and the user's language
    {BindRunLibraries, ReleaseRunLibraries},            // the window's DLLs bound by their system paths
    {InitRedirection, nullptr},                         // WOW64 file-system redirection off
    {InitLoadScreenModule, FinalizeLoadScreenModule},   // the settings file and the switches
    {InitWindowModule, FinalizeWindowModule},           // the message table and the countdown
};

std::u16string TranslatedText(const std::u16string& key) { return MessageTable().TextOf(key); }

// How the program came to its end when no run took place.
RunEnding EndingWithoutRun(const TfrmGUI& form) {
  if (form.StartUpFailed()) return RunEnding::StartUpFailed;
  return form.Lists.InstallListDetail.Count() == 0 ? RunEnding::NothingToInstall : RunEnding::ClosedBeforeRun;
}

int RunProgram() {
  ModuleSequence modules(kModules);
  // The exit code and the result file come from what the loader left out and from the run.
  ResultReporter reporter(RunOptions.ResultFile ? ExpandEnvironment(*RunOptions.ResultFile) : std::u16string());
  LoadTrace* trace = RunOptions.ResultFile ? &reporter : nullptr;

  std::unique_ptr<XmlSettings> settings;
  if (TXMLNode* element = SettingsElement()) settings = std::make_unique<XmlSettings>(*element);

  LoadScreenServices load;
  load.Options.AppStartPath = AppStartPath();
  load.Options.DebugMode = RunOptions.DebugMode;
  load.Options.SilentMode = RunOptions.SilentMode;
  load.Options.Settings = settings.get();
  load.Countdown = &CountdownTimer();
  load.CountdownSeconds = &RunOptions.CountdownSeconds;
  // The search's listing spares the loader a question to the file system per missing installer.
  TreeListing listing;
  load.FindPackageFiles = [&listing](const std::u16string& start) {
    std::vector<std::u16string> files;
    FindFiles(start, true, files, u"package.xml", &listing);
    return files;
  };
  load.LoadPackage = [&listing, trace](const std::u16string& path, SelectionLists& lists) {
    LoadPackageFile(path, lists, &listing, trace);
  };
  load.LoadTranslations = [](SelectionLists& lists) { ApplyTranslationFiles(lists); };
  load.MessageText = TranslatedText;

  Win32RunSystem system;
  GuiEnvironment environment;
  environment.Countdown = &CountdownTimer();
  environment.CountdownSeconds = &RunOptions.CountdownSeconds;
  environment.UserText = TranslatedText;
  environment.System = &system;
  environment.Recorder = &reporter;
  environment.RebootWhenFinish = RunOptions.RebootWhenFinish;
  environment.Policy = RunOptions.Policy;
  environment.FormCreate = [&load](TfrmGUI& form) { RunLoadScreen(form, load); };

  TfrmGUI frmGUI(environment);
  if (!frmGUI.TerminationRequested()) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (IsDialogMessageW(frmGUI.Handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (!reporter.RunTookPlace()) {
    const RunEnding ending = EndingWithoutRun(frmGUI);
    reporter.EndedWithoutRun(ending, ending == RunEnding::ClosedBeforeRun
                                         ? ListedRows(frmGUI.Lists.InstallListDetail)
                                         : std::vector<SkippedRow>());
  }
  return ExitCodeAfterRun(RunOptions.ExitCodes, reporter.ExitCode());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  RestrictDllSearch();
  Win32Platform platform;
  ScopedPlatform installed(platform);
  try {
    return RunProgram();
  } catch (const std::exception& error) {
    ShowMessageBox(u"Korvel", MessageOf(error), MessageIcon::Error, 0);
  }
  return ExitCodeAfterError(RunOptions.ExitCodes);
}
