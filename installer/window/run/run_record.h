// What an installation run did, row by row, for the programs and files that read it instead of
// the log: which rows ran, with which command line, exit code and time, and which listed rows
// did not run. The run fills a record whether anyone reads it or not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the run checked of a row's installer before starting it (installer_check.h).
struct IntegrityRecord {
  // Empty when every check held; else why the command did not start: kSha256Refused,
  // kSignerRefused or kUnreadableRefused, for the programs that read the result file.
  std::u16string Refusal;
  // The package's values as written, and what the file showed; each none when not demanded
  // (expected) or not found out (found: the file could not be read, or an earlier check failed).
  std::optional<std::u16string> ExpectedSha256, FoundSha256;
  std::optional<std::u16string> ExpectedSigner, FoundSigner;
  std::optional<std::u16string> ExpectedThumbprint, FoundThumbprint;
  std::optional<std::uint32_t> SignatureStatus;  // the trust check's verdict, 0 when trusted
  std::u16string ReadError;  // why the file could not be opened or read; empty when it could
};

inline constexpr char16_t kSha256Refused[] = u"the installer's SHA-256 does not match its sha256";
inline constexpr char16_t kSignerRefused[] = u"the installer's signature does not match its signer or thumbprint";
inline constexpr char16_t kUnreadableRefused[] = u"the installer cannot be opened or read to be checked";

// One start of a row's command, when the run started it more than once (a busy Windows
// Installer, RunPolicy::BusyTries).
struct RunTry {
  std::uint32_t ExitCode = 0;
  std::uint64_t StartedAt = 0;  // UTC file time
  std::uint32_t DurationMs = 0;
};

// One row that the run took up.
struct RunStep {
  std::u16string Id;           // the package's id
  std::u16string Group;        // its group header; empty for a row without a group
  std::u16string Name;
  std::u16string CommandLine;  // as started: command, a blank, the parameters
  // The command's exit code; none when the row raised an error before its command ran, or
  // when its installer was refused (Integrity says why).
  std::optional<std::uint32_t> ExitCode;
  std::optional<IntegrityRecord> Integrity;  // none when the package named nothing to check
  // Set when the command was ended at its time limit (its exit code is then kTimedOutExitCode):
  // the limit in seconds.
  std::optional<std::uint32_t> TimedOutAfter;
  std::vector<RunTry> Tries;  // every start, in order, when there was more than one
  std::u16string ResultText;   // the text the log shows for it, or the error's message
  std::uint64_t StartedAt = 0;  // UTC file time
  std::uint32_t DurationMs = 0;
};

// A listed row that did not run.
struct SkippedRow {
  std::u16string Id;
  std::u16string Group;
  std::u16string Name;
  std::u16string Reason;
};

inline constexpr char16_t kNotChecked[] = u"not checked";
inline constexpr char16_t kClosedBeforeItsTurn[] = u"the window was closed before its turn";
inline constexpr char16_t kClosedBeforeTheRun[] = u"the window was closed before the run";
inline constexpr char16_t kRestartPending[] = u"a restart is pending, and the settings say not to run then";

// The exit code of a command ended at its time limit: ERROR_TIMEOUT.
inline constexpr std::uint32_t kTimedOutExitCode = 1460;
// The exit code with which the Windows Installer says another installation is in progress:
// ERROR_INSTALL_ALREADY_RUNNING. The run starts such a command again (RunPolicy::BusyTries).
inline constexpr std::uint32_t kInstallerBusyExitCode = 1618;

struct RunRecord {
  std::vector<RunStep> Steps;       // in the order they ran
  std::vector<SkippedRow> Skipped;  // in list order
  bool RestartPlanned = false;      // the run starts the restart once its log is saved
  // The marks of a restart Windows has pending, found before the run (pending_restart.h).
  std::vector<std::u16string> PendingRestartMarks;
  // The run started nothing because a restart is pending and the policy says to stop then.
  bool StoppedForPendingRestart = false;
};

// True for the exit codes the run counts as success: 0, 18 and 3010.
inline bool Succeeded(const RunStep& step) {
  return step.ExitCode && (*step.ExitCode == 0 || *step.ExitCode == 18 || *step.ExitCode == 3010);
}
inline bool NeedsRestart(const RunStep& step) { return step.ExitCode == 3010u; }

// Who reads the record. The run calls RunEnded once, after its last row and before it saves the
// log; a text it returns (a failure to keep the record) ends the log. RestartNotStarted follows
// when the planned restart did not happen: starting it failed, or saving the log raised an error
// that left the run before it.
class RunRecorder {
public:
  virtual ~RunRecorder() = default;
  virtual std::u16string RunEnded(const RunRecord& record) = 0;
  virtual void RestartNotStarted() = 0;
};
