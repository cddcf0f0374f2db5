// What a deployment system learns of Korvel's run: the loader tells it which packages and
// commands it left out, the run hands it its record, and Korvel ends with its exit code. When a
// result file is asked for, it is written when the run's log is saved, or when Korvel ends
// without a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/result/exit_code.h"
#include "installer/result/result_json.h"
#include "installer/startup/not_offered.h"
#include "installer/window/model/list_model.h"
#include "installer/window/run/run_record.h"

// As the loader's trace it keeps what was left out (NotOfferedList) for the result file.
class ResultReporter final : public RunRecorder, public NotOfferedList {
public:
  // fileName: the result file, environment variables expanded; empty: no file. Korvel's start is
  // now.
  explicit ResultReporter(std::u16string fileName);

  // ---- RunRecorder ----
  // Writes the result file; a failure becomes the text for the log ("Ergebnisdatei nicht
  // geschrieben: ..."), and the run goes on.
  std::u16string RunEnded(const RunRecord& record) override;
  // The result file is written again, with the exit code of a run that did not restart.
  void RestartNotStarted() override;

  // Korvel ends without having run: listed holds the rows the window listed (ListedRows).
  // Writes the result file.
  void EndedWithoutRun(RunEnding ending, std::vector<SkippedRow> listed);

  bool RunTookPlace() const { return ran_; }
  std::uint32_t ExitCode() const { return facts_.ExitCode; }

private:
  std::u16string SaveResult();

  std::u16string fileName_;
  ResultFacts facts_;
  bool ran_ = false;
};

// Every row of the detail view as a row that did not run because the window was closed before the
// run: checked rows for that reason, the others as not checked.
std::vector<SkippedRow> ListedRows(const ListModel& detail);
