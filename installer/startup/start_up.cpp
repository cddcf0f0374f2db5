/*
 * Runs the load screen's start-up on the portable selection lists, reaching the window, package
 * loader and countdown only through StartUpHost. The setup flag is read first because it chooses
 * the window's size. Packages load one at a time, and a failing one is only skipped; both lists
 * are then sorted before the first pass of the check-mark rules and before translations. The
 * settings' preselections and timer come last, after the window was shown or the end requested, so
 * they override the first marks and the default countdown.
 */
#include "installer/startup/start_up.h"

#include <exception>

#include "installer/startup/run_options.h"
#include "installer/texts/message_table.h"
#include "installer/window/model/selection_rules.h"
#include "installer/window/run/message_box.h"
#include "sysinfo/errors.h"
#include "sysinfo/number_text.h"

namespace {

bool IsLowerName(const std::u16string& name, const char16_t* expected) {
  return Platform::Current().LowerCase(name) == expected;
}

// Two passes: every set element first, then every timer element, so a later element of a kind
// overrides an earlier one. A set marks each install row whose Id equals component exactly; a set
// without component is skipped.
void ApplyPreselections(SelectionLists& lists, StartUpHost& host, const StartUpSettings& settings,
                        std::int16_t& countdownSeconds) {
  const std::size_t n = settings.ChildCount();
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsLowerName(settings.ChildName(i), u"set")) continue;
    const std::u16string component = settings.ChildValueOf(i, u"component", u"");
    if (component.empty()) continue;
    const bool checked = settings.ChildValueOf(i, u"checked", u"0") == u"1";
    for (int row = 0; row < lists.InstallList.Count(); ++row) {
      if (lists.InstallList.Row(row).Id() == component) lists.InstallList.SetChecked(row, checked);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsLowerName(settings.ChildName(i), u"timer")) continue;
    host.SetCountdownEnabled(settings.ChildValueOf(i, u"enabled", u"1") == u"1");
    lists.SetPauseEnabled(host.CountdownEnabled());
    // The fallback is the current countdown as decimal text, so a timer without value parses back
    // to the same number.
    countdownSeconds = CountdownFromText(settings.ChildValueOf(i, u"value", DecimalText(countdownSeconds)), countdownSeconds);
  }
}

}  // namespace

std::int32_t PrepareRegistry() {
  Platform& platform = Platform::Current();
  platform.DeleteMachineKeyTree(kErrorReportingKey);
  const std::int32_t flag = platform.ReadMachineInteger(kSetupKey, kSetupInProgressValue).value_or(0);
  // Only a flag of exactly 1 is reset; any other value is returned as read.
  if (flag == 1) platform.WriteMachineInteger(kSetupKey, kSetupInProgressValue, 0);
  return flag;
}

void StartUp(SelectionLists& lists, StartUpHost& host, const StartUpOptions& options, std::int16_t& countdownSeconds) {
  // Tooltips off; the registry keys every start changes.
  host.DisableItemTooltips();
  // Flag 0 gives the fixed client size, flag 1 or a maximized setting the work area; a flag of 2
  // without maximized does neither.
  const std::int32_t setupFlag = PrepareRegistry();

  // Size and caption.
  if (setupFlag == 0) host.SetClientSize(kStartClientWidth, kStartClientHeight);
  const bool maximized = options.Settings && options.Settings->ValueOf(u"maximized", u"0") == u"1";
  if (setupFlag == 1 || maximized) host.FillWorkArea();
  if (options.Settings) host.SetCaption(options.Settings->ValueOf(u"title", u"Korvel") + kCaptionSuffix);

  if (options.DebugMode) ShowDebugBox(u"Init Step 1 passed! AppStartPath = " + options.AppStartPath, host.LoadScreenWindow());

  // Find and load every package.
  const std::vector<std::u16string> files = host.FindPackageFiles(options.AppStartPath);
  if (!files.empty()) {
    // Positions are package indexes, so 5 files give the range 0 to 4.
    host.SetProgressMaximum(static_cast<int>(files.size()) - 1);
    lists.Reserve(static_cast<int>(files.size()));
    // Each redraw of the gauge is a round trip to the window system: it moves when
    // kProgressInterval has passed since it last moved, and to the last package in any case.
    Platform& platform = Platform::Current();
    std::uint32_t progressShownAt = platform.TickCount();
    for (std::size_t i = 0; i < files.size(); ++i) {
      try {
        host.LoadPackage(files[i]);
      } catch (const std::exception& error) {
        // One broken package must not keep the others from being offered.
        if (options.DebugMode) ShowDebugBox(files[i] + u": " + MessageOf(error), host.LoadScreenWindow());
      }
      const std::uint32_t now = platform.TickCount();
      // The unsigned difference stays right when the tick count wraps: shown at 0xFFFFFFFA and now
      // 4 give 10.
      if (i + 1 == files.size() || now - progressShownAt >= kProgressInterval) {
        host.SetProgress(static_cast<int>(i));
        progressShownAt = now;
      }
    }
    lists.InstallListDetail.SortByCaption();
    lists.InstallList.SortByCaption();
  }

  // The first consistent marks; translations.
  lists.InstallListDetailItemChecked(-1);
  host.LoadTranslations();

  // Show the window, or say that nothing is needed.
  if (lists.InstallListDetail.Count() > 0) {
    host.StartCountdown();
    lists.SetPauseEnabled(lists.InstallEnabled());
    // With nothing installable the countdown is paused at once through the pause button's own
    // action.
    if (!lists.InstallEnabled()) host.PauseClick();
    host.ShowMainWindow();
  } else {
    if (!options.SilentMode) {
      ShowMessageBox(host.MessageText(TMessageTable::KeyName(MessageKey::Err)),
                     host.MessageText(TMessageTable::KeyName(MessageKey::ErrNoElements)), MessageIcon::Information,
                     host.LoadScreenWindow());
    }
    // Terminate only asks; the debug box and the preselections below still run.
    host.Terminate();
  }

  if (options.DebugMode) ShowDebugBox(u"Init Step 2 Passed", host.LoadScreenWindow());

  // Preselections, then the countdown settings.
  if (options.Settings) ApplyPreselections(lists, host, *options.Settings, countdownSeconds);
}
