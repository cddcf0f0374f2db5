/*
 * Parses the report command's options and folders, reads the result files below the folders with
 * ReadFleet, summarizes the package rows, then writes the HTML page if asked and the text or JSON
 * report to out. Usage problems and a KorvelError raised while reading end with kPlanUsageError
 * and a message on err. Otherwise the exit code says whether any machine's run failed. The page is
 * written before out is filled, so a page that cannot be written leaves out empty.
 */
#include "planner/cli/report_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "planner/cli/plan_command.h"
#include "planner/report/report_files.h"
#include "planner/report/report_html.h"
#include "planner/report/report_text.h"
#include "sysinfo/errors.h"

namespace {

constexpr char kReportUsage[] = "usage: KorvelPlan report [--all-runs] [--json] [--html FILE] DIR...\n";

// Writes text to file whole; false when it cannot.
bool WriteFile(const std::u16string& file, const std::string& text) {
  // Binary mode keeps the page's bytes as given, and trunc replaces an older file whole. When the
  // file cannot be opened, write does nothing and close fails, so the single fail check below also
  // covers a failed open.
  std::ofstream stream(std::filesystem::path(file), std::ios::binary | std::ios::trunc);
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.close();
  return !stream.fail();
}

}  // namespace

int RunReportCommand(const std::vector<std::u16string>& arguments, std::string& out, std::string& err) {
  bool allRuns = false, json = false;
  std::u16string page;
  std::vector<std::u16string> folders;
  const auto fail = [&](const std::string& what) {
    err += "KorvelPlan: " + what + "\n" + kReportUsage;
    return kPlanUsageError;
  };
  // Starts at 1 because arguments[0] is the word "report". Empty arguments are skipped, and a lone
  // "-" counts as a folder, since only longer texts starting with '-' are taken as options.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    if (argument == u"--all-runs") {
      allRuns = true;
    } else if (argument == u"--json") {
      json = true;
    } else if (argument == u"--html") {
      // An empty text after --html counts as missing, because an empty page name is what means no
      // page is written.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) return fail("--html needs a file");
      page = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == u'-') {
      return fail("unknown option " + ToUtf8(argument));
    } else if (!argument.empty()) {
      folders.push_back(argument);
    }
  }
  if (folders.empty()) return fail("report needs a folder of result files");
  try {
    const Report report = ReadFleet(folders, allRuns);
    // A FilesFound of zero means no result file below any folder. This is reported as an input
    // error, not as an empty report.
    if (report.FilesFound == 0) {
      err += "KorvelPlan: no result file (*.json) below the folders given\n";
      return kPlanUsageError;
    }
    const std::vector<RowSummary> summaries = SummarizeRows(report);
    if (!page.empty() && !WriteFile(page, ReportHtml(report, summaries))) {
      err += "KorvelPlan: the page " + ToUtf8(page) + " cannot be written\n";
      return kPlanUsageError;
    }
    out += json ? ReportJson(report, summaries) : ReportText(report, summaries);
    // any_of is false with no machine at all, so a report without machines ends with
    // kReportSucceeded.
    const bool failed = std::any_of(report.Machines.begin(), report.Machines.end(),
                                    [](const ReportMachine& machine) { return !machine.RunSucceeded(); });
    return failed ? kReportFailures : kReportSucceeded;
  } catch (const KorvelError& error) {
    err += "KorvelPlan: " + ToUtf8(error.Message()) + "\n";
    return kPlanUsageError;
  }
}
