// The result file: what a deployment system reads instead of the log. JSON in UTF-8, schema
// "korvel-result/1":
//
//   {"schema": "korvel-result/1", "korvelVersion": "1.0.0", "computer": "PC-042",
//    "windows": {"version": "6.1.7601.0", "architecture": "x64", "language": 1031},
//    "started": "2026-12-13T07:58:02.125Z", "ended": "2026-12-13T08:01:44.310Z",
//    "outcome": "run", "exitCode": 3010, "restart": false,
//    "ran": [{"id": "hotfix", "group": "Updates", "name": "Beispiel-Hotfix",
//             "commandLine": "C:\\Korvel\\hotfix\\setup.exe /q", "exitCode": 3010,
//             "result": "Fertig (Reboot required)", "started": "...", "durationMs": 5120}],
//    "notRun": [{"id": "viewer", "group": "Werkzeuge", "name": "Beispielbetrachter",
//                "reason": "not checked"}],
//    "notOffered": [{"file": "C:\\Korvel\\x\\package.xml", "command": 1, "id": "x", "group": null, "name": "X",
//                    "path": "c:\\korvel\\x\\setup.exe", "reason": "command check: ..."}]}
//
// outcome: "run", "nothing-to-install", "closed-before-run" or "start-up-failed". exitCode is the
// code of the exit-code table (the process's own with "/exitcode"); restart: Korvel started the
// restart. In "ran", exitCode is null for a row that raised an error before its command ran
// (result holds the error) or whose installer was refused, and group is null for a row without
// a group. A row whose package names what its installer must be has "integrity": {"passed",
// "reason" when refused, "expectedSha256"/"foundSha256", "expectedSigner"/"foundSigner",
// "expectedThumbprint"/"foundThumbprint", "signatureStatus", "readError"}, each only when known. In "notOffered",
// command is 0 for a package file that adds nothing at all, else the position of the command
// among the file's "cmd" elements (from 1); id and group are the package's, untranslated ("" and
// null when the file yields no package).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/result/exit_code.h"
#include "installer/startup/not_offered.h"
#include "installer/window/run/run_record.h"

struct ResultFacts {
  std::u16string KorvelVersion;
  std::u16string Computer;
  std::u16string WindowsVersion;  // the reference version
  std::u16string Architecture;
  std::int32_t Language = 0;
  std::uint64_t StartedAt = 0;  // UTC file times
  std::uint64_t EndedAt = 0;
  RunEnding Ending = RunEnding::Ran;
  std::uint32_t ExitCode = 0;
  bool RestartStarted = false;
  RunRecord Record;
  std::vector<NotOffered> NotOfferedItems;
};

std::string ResultJson(const ResultFacts& facts);

// A UTC file time (100 ns since 1601-01-01) as ISO 8601 with milliseconds:
// "2026-12-13T07:58:02.125Z".
std::u16string IsoUtcTime(std::uint64_t fileTime);
