// Process-wide options of the installer: two command-line switches, the restart flag of the
// settings file and the countdown's length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/window/run/install_run.h"

class TXMLNode;

struct TRunOptions {
  bool DebugMode = false;         // "/debug": debug boxes at start-up and for checks
  bool SilentMode = false;        // "/silent": no box when there is nothing to install
  bool RebootWhenFinish = false;  // settings attribute "RebootWhenFinish" exactly "1"
  std::int16_t CountdownSeconds = 30;
  bool ExitCodes = false;  // "/exitcode": end with the exit code of the run's outcome
  // "/requireintegrity", or the settings attribute "RequireIntegrity" exactly "1": a command
  // whose package names no "sha256", "signer" or "thumbprint" for it is not offered.
  bool RequireIntegrity = false;
  // The settings' "run" element: time limits, tries while the Windows Installer is busy, and
  // what a pending restart does (ReadRunElement).
  RunPolicy Policy;
  // "/result" (the result file beside the log) or "/result:PATH"; none: no result file. The
  // name as given: environment variables are expanded when it is written.
  std::optional<std::u16string> ResultFile;
};

// The result file's name when "/result" gives none: beside the log.
inline constexpr char16_t kDefaultResultFile[] = u"%systemdrive%\\ZebLog.json";

// The options of this process. Plain data with constant initial values; tests reset it with
// RunOptions = TRunOptions{}.
extern TRunOptions RunOptions;

// Sets the switches from the arguments (program at position 0 included). With ASCII letters
// lowered and code units up to U+0020 trimmed from both ends, an argument "/debug" sets
// DebugMode, "/silent" SilentMode, "/exitcode" ExitCodes and "/requireintegrity"
// RequireIntegrity; "/result" sets ResultFile to
// kDefaultResultFile, and "/result:" followed by a name to that name (trimmed, its letters as
// given; an empty name is the default). The last result switch counts. Other arguments are
// ignored; nothing is ever cleared.
void ReadSwitches(const std::vector<std::u16string>& arguments, TRunOptions& options);

// A number of seconds, or of tries, as the settings and package files write it: decimal digits
// only, nothing around them, at most 4294967295. Nothing for any other text.
std::optional<std::uint32_t> ParseCount(const std::u16string& text);

// Reads the attributes of the settings' "run" element into policy: "timeout" (seconds a command
// may run, 0: no limit), "busytries" (starts in all of a command that ends with 1618; 0 counts
// as 1), "busywait" (seconds between them), and "pendingrestart" ("stop", in any letter case:
// start nothing while a restart is pending; anything else reports it only). A value that is no
// count leaves its setting as it was.
void ReadRunElement(TXMLNode* run, RunPolicy& policy);

// The countdown that the "value" text of a "timer" element gives: the low 16 bits of its number
// as a signed value (70000 gives 4464). A text that is no number keeps previous.
std::int16_t CountdownFromText(const std::u16string& text, std::int16_t previous);
