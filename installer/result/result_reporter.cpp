/*
 * Gathers the facts of Korvel's end in facts_ as the run or the start-up reports it, and
 * SaveResult turns them into the exit code and, when a file name was given, the result file. The
 * exit code is computed on every save, even without a file, so ExitCode() follows the latest
 * report; RestartNotStarted saves a second time after RunEnded.
 */
#include "installer/result/result_reporter.h"

#include "installer/result/result_file.h"
#include "installer/window/run/pending_restart.h"
#include "sysinfo/errors.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "sysinfo/platform.h"

namespace {

constexpr char16_t kNotWritten[] = u"Ergebnisdatei nicht geschrieben: ";

std::u16string ComputerName() {
  const std::u16string variable = u"%computername%";
  const std::u16string name = ExpandEnvironment(variable);
  // An unchanged text is taken to mean the variable is not set; the empty result is written as
  // null.
  return name == variable ? std::u16string() : name;
}

}  // namespace

ResultReporter::ResultReporter(std::u16string fileName) : fileName_(std::move(fileName)) {
  facts_.StartedAt = Platform::Current().UtcFileTime();
}

std::u16string ResultReporter::RunEnded(const RunRecord& record) {
  ran_ = true;
  facts_.Ending = RunEnding::Ran;
  facts_.Record = record;
  // RestartNotStarted clears this again when the planned restart does not happen.
  facts_.RestartStarted = record.RestartPlanned;
  const std::u16string failure = SaveResult();
  // Only a failure gets the prefix; success stays empty, so the caller logs nothing.
  return failure.empty() ? failure : kNotWritten + failure;
}

void ResultReporter::RestartNotStarted() {
  facts_.RestartStarted = false;
  // The write's failure text is not passed on from here.
  SaveResult();
}

void ResultReporter::EndedWithoutRun(RunEnding ending, std::vector<SkippedRow> listed) {
  facts_.Ending = ending;
  facts_.Record = RunRecord{};
  facts_.Record.Skipped = std::move(listed);
  // The empty record holds no marks of its own, so they are read at this point.
  facts_.Record.PendingRestartMarks = PendingRestartMarks();
  facts_.RestartStarted = false;
  SaveResult();
}

std::u16string ResultReporter::SaveResult() {
  facts_.ExitCode = ExitCodeOf(facts_.Ending, facts_.Record, facts_.RestartStarted);
  // The exit code is set before this return, so it is kept even when no file is wanted.
  if (fileName_.empty()) return {};
  facts_.KorvelVersion = FromUtf8(KORVEL_VERSION);
  facts_.Computer = ComputerName();
  facts_.WindowsVersion = CurrentOS().Version.ToString();
  facts_.Architecture = CurrentOS().ArchName();
  facts_.Language = UserLanguage().LanguageID;
  facts_.EndedAt = Platform::Current().UtcFileTime();
  // Items comes from the NotOfferedList base, which the loader filled.
  facts_.NotOfferedItems = Items;
  return WriteResultFile(fileName_, ResultJson(facts_));
}

std::vector<SkippedRow> ListedRows(const ListModel& detail) {
  std::vector<SkippedRow> rows;
  for (int i = 0; i < detail.Count(); ++i) {
    const ListRow& row = detail.Row(i);
    rows.push_back({row.Id(), detail.HeaderOf(row.Group), row.Name(),
                    row.Checked ? kClosedBeforeTheRun : kNotChecked});
  }
  return rows;
}
