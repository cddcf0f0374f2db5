/*
 * Checks the result JSON text, whole or by searched fragments: times across calendar edges, every
 * top-level field with its escapes and nulls, the integrity object, time-limit and retry details,
 * the pending-restart outcome, and empty lists when no run took place.
 */
#include <gtest/gtest.h>

#include <optional>

#include "installer/result/result_json.h"
#include "sysinfo/errors.h"

namespace {

TEST(ResultJson, TimesAreIsoUtcWithMilliseconds) {
  // The rows probe the calendar: the epoch itself, the day after the leap day of 2000, the last
  // millisecond of the leap day of 2024, and 2100, a century year without a leap day; the 2026 row
  // adds 9999 ticks to show truncation.
  const struct {
    std::uint64_t fileTime;
    const char* text;
  } rows[] = {
      {0, "1601-01-01T00:00:00.000Z"},
      {125963424000000000ULL, "2000-03-01T00:00:00.000Z"},
      {133537247999990000ULL, "2024-02-29T23:59:59.999Z"},
      {134416222821250000ULL + 9999, "2026-12-13T07:58:02.125Z"},  // below a millisecond: cut off
      {157520592000000000ULL, "2100-03-01T12:00:00.000Z"},
  };
  for (const auto& row : rows) EXPECT_EQ(ToUtf8(IsoUtcTime(row.fileTime)), row.text) << row.fileTime;
}

TEST(ResultJson, WritesEveryFieldWithItsEscapesAndNulls) {
  ResultFacts facts;
  facts.KorvelVersion = u"1.0.0";
  facts.Computer = u"PC-042";
  facts.WindowsVersion = u"6.1.7601.0";
  facts.Architecture = u"x64";
  facts.Language = 1031;
  facts.StartedAt = 134416222821250000ULL;
  // One second later: 10000000 ticks of 100 ns, so ended reads 07:58:03.125.
  facts.EndedAt = 134416222821250000ULL + 10000000;
  facts.Ending = RunEnding::Ran;
  facts.ExitCode = 1603;
  RunStep ran;
  ran.Id = u"zip";
  // Name and CommandLine hold quotes and backslashes so the expected text shows both escaped.
  ran.Name = u"Zip \"7\"";
  ran.CommandLine = u"msiexec.exe /i \"C:\\P Q\\zip.msi\" /qn";
  ran.ExitCode = 1603;
  ran.ResultText = u"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)";
  ran.StartedAt = facts.StartedAt;
  ran.DurationMs = 1500;
  // raised has no ExitCode, CommandLine or start time, so its row shows exitCode null, an empty
  // commandLine and the 1601 epoch.
  RunStep raised;
  raised.Id = u"x";
  // The non-ASCII letter is expected unescaped, as its UTF-8 bytes.
  raised.Group = u"Gr\u00fcn";
  // The tab is expected as the two-character escape \t.
  raised.Name = u"Tab\there";
  raised.ResultText = u"EListError error raised";
  facts.Record.Steps = {ran, raised};
  facts.Record.Skipped = {{u"off", u"Tools", u"Off", u"not checked"}};
  facts.Record.PendingRestartMarks = {u"RebootPending"};
  // The first item has command 0 and no package, so id is empty and group null; the second carries
  // a package giving id b and group Tools.
  facts.NotOfferedItems = {{u"C:\\K\\a\\package.xml", 0, u"", u"", u"package check: os"},
                           {u"C:\\K\\b\\package.xml", 2, u"B", u"c:\\k\\b\\setup.exe", u"arch x64 does not match x86",
                            {u"b", u"Tools"}}};

  // The whole document is compared, so any change of key order, spacing or line breaks in
  // ResultJson shows up here.
  EXPECT_EQ(ResultJson(facts),
            "{\"schema\": \"korvel-result/1\", \"korvelVersion\": \"1.0.0\", \"computer\": \"PC-042\",\n"
            "  \"windows\": {\"version\": \"6.1.7601.0\", \"architecture\": \"x64\", \"language\": 1031},\n"
            "  \"started\": \"2026-12-13T07:58:02.125Z\", \"ended\": \"2026-12-13T07:58:03.125Z\",\n"
            "  \"outcome\": \"run\", \"exitCode\": 1603, \"restart\": false, \"pendingRestart\": [\"RebootPending\"],\n"
            "  \"ran\": [\n"
            "    {\"id\": \"zip\", \"group\": null, \"name\": \"Zip \\\"7\\\"\", "
            "\"commandLine\": \"msiexec.exe /i \\\"C:\\\\P Q\\\\zip.msi\\\" /qn\", \"exitCode\": 1603, "
            "\"result\": \"Fehlgeschlagen. Fehlercode: 1603 (0x00000643)\", \"started\": \"2026-12-13T07:58:02.125Z\", "
            "\"durationMs\": 1500},\n"
            "    {\"id\": \"x\", \"group\": \"Gr\xc3\xbcn\", \"name\": \"Tab\\there\", \"commandLine\": \"\", "
            "\"exitCode\": null, \"result\": \"EListError error raised\", \"started\": \"1601-01-01T00:00:00.000Z\", "
            "\"durationMs\": 0}],\n"
            "  \"notRun\": [\n"
            "    {\"id\": \"off\", \"group\": \"Tools\", \"name\": \"Off\", \"reason\": \"not checked\"}],\n"
            "  \"notOffered\": [\n"
            "    {\"file\": \"C:\\\\K\\\\a\\\\package.xml\", \"command\": 0, \"id\": \"\", \"group\": null, \"name\": \"\", \"path\": \"\", "
            "\"reason\": \"package check: os\"},\n"
            "    {\"file\": \"C:\\\\K\\\\b\\\\package.xml\", \"command\": 2, \"id\": \"b\", \"group\": \"Tools\", \"name\": \"B\", "
            "\"path\": \"c:\\\\k\\\\b\\\\setup.exe\", \"reason\": \"arch x64 does not match x86\"}]}\n");
}

TEST(ResultJson, TheInstallerCheckShowsWhatWasExpectedAndFoundAndWhyItWasRefused) {
  // No Refusal, so passed reads true, and both hashes are written as given although they differ in
  // case.
  IntegrityRecord passed;
  passed.ExpectedSha256 = u"AB";
  passed.FoundSha256 = u"ab";
  IntegrityRecord refused;
  refused.Refusal = kSignerRefused;
  refused.ExpectedSigner = u"Contoso \"Ltd\"";
  // Empty found values are still written as "", since only absent optionals are left out.
  refused.FoundSigner = u"";
  refused.ExpectedThumbprint = u"01";
  refused.FoundThumbprint = u"";
  refused.SignatureStatus = 0x800B0100u;
  IntegrityRecord unreadable;
  unreadable.Refusal = kUnreadableRefused;
  unreadable.ExpectedSha256 = u"AB";
  unreadable.ReadError = u"Datei x kann nicht ge\u00f6ffnet werden.";
  const struct {
    std::optional<IntegrityRecord> record;
    std::optional<std::uint32_t> exitCode;
    const char* tail;  // what follows "durationMs": 0
  } rows[] = {
      {std::nullopt, 0, "}"},
      {passed, 0, ", \"integrity\": {\"passed\": true, \"expectedSha256\": \"AB\", \"foundSha256\": \"ab\"}}"},
      {refused, std::nullopt,
       ", \"integrity\": {\"passed\": false, \"reason\": \"the installer's signature does not match its signer or "
       "thumbprint\", \"expectedSigner\": \"Contoso \\\"Ltd\\\"\", \"foundSigner\": \"\", \"expectedThumbprint\": \"01\", "
       "\"foundThumbprint\": \"\", \"signatureStatus\": \"0x800B0100\"}}"},
      {unreadable, std::nullopt,
       ", \"integrity\": {\"passed\": false, \"reason\": \"the installer cannot be opened or read to be checked\", "
       "\"expectedSha256\": \"AB\", \"readError\": \"Datei x kann nicht ge\xc3\xb6" "ffnet werden.\"}}"},
  };
  for (const auto& row : rows) {
    ResultFacts facts;
    RunStep step;
    step.ExitCode = row.exitCode;
    step.Integrity = row.record;
    facts.Record.Steps = {step};
    const std::string json = ResultJson(facts);
    // The expected fragment runs up to "],", so it also proves integrity is the row's last key and
    // the row the last in ran.
    const std::string expected = std::string(row.exitCode ? "\"exitCode\": 0" : "\"exitCode\": null") +
                                 ", \"result\": \"\", \"started\": \"1601-01-01T00:00:00.000Z\", \"durationMs\": 0" + row.tail + "],";
    EXPECT_NE(json.find(expected), std::string::npos) << json;
  }
}

TEST(ResultJson, ATimeLimitAndTheTriesOfABusyInstallerAreRecordedWithTheRow) {
  ResultFacts facts;
  RunStep limited;
  // The expected text below shows this code as 1460.
  limited.ExitCode = kTimedOutExitCode;
  limited.TimedOutAfter = 90;
  RunStep retried;
  retried.ExitCode = 0;
  // The second try starts 3000000000 ticks, five minutes, after the first: 07:58:02.125 becomes
  // 08:03:02.125.
  retried.Tries = {{1618, 134416222821250000ULL, 20}, {0, 134416222821250000ULL + 3000000000ULL, 1500}};
  facts.Record.Steps = {limited, retried};
  const std::string json = ResultJson(facts);
  EXPECT_NE(json.find("\"exitCode\": 1460, \"result\": \"\", \"started\": \"1601-01-01T00:00:00.000Z\", \"durationMs\": 0, "
                      "\"timedOut\": true, \"reason\": \"ended after 90 seconds: its time limit passed\"},"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"durationMs\": 0, \"tries\": [ {\"exitCode\": 1618, \"started\": \"2026-12-13T07:58:02.125Z\", "
                      "\"durationMs\": 20}, {\"exitCode\": 0, \"started\": \"2026-12-13T08:03:02.125Z\", \"durationMs\": 1500}]}]"),
            std::string::npos)
      << json;
  // The first "tries" after "ran" is also the last in the text, so the time-limited row, which has
  // no tries, writes none.
  EXPECT_EQ(json.find("\"tries\"", json.find("\"ran\"")), json.rfind("\"tries\"")) << "only the row tried twice lists its tries";
}

TEST(ResultJson, ARunStoppedByAPendingRestartSaysSo) {
  ResultFacts facts;
  // Ending stays Ran by default; the flag alone changes the outcome.
  facts.Record.StoppedForPendingRestart = true;
  // Marks are written in the order given, as an array of strings.
  facts.Record.PendingRestartMarks = {u"PendingFileRenameOperations", u"RebootRequired"};
  const std::string json = ResultJson(facts);
  EXPECT_NE(json.find("\"outcome\": \"pending-restart\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"pendingRestart\": [\"PendingFileRenameOperations\", \"RebootRequired\"]"), std::string::npos) << json;
}

TEST(ResultJson, OutcomesAndEmptyListsWithoutARun) {
  const struct {
    RunEnding ending;
    const char* outcome;
  } rows[] = {{RunEnding::NothingToInstall, "\"outcome\": \"nothing-to-install\""},
              {RunEnding::ClosedBeforeRun, "\"outcome\": \"closed-before-run\""},
              {RunEnding::StartUpFailed, "\"outcome\": \"start-up-failed\""}};
  for (const auto& row : rows) {
    ResultFacts facts;
    facts.Ending = row.ending;
    const std::string json = ResultJson(facts);
    EXPECT_NE(json.find(row.outcome), std::string::npos) << json;
    // Computer is left empty in these facts, so it must appear as null.
    EXPECT_NE(json.find("\"computer\": null"), std::string::npos) << json;
    // Even with no rows, all three arrays are written as [] and the document ends right after
    // notOffered.
    EXPECT_NE(json.find("\"ran\": [],\n  \"notRun\": [],\n  \"notOffered\": []}"), std::string::npos) << json;
  }
}

}  // namespace
