// Plans and lint findings as one JSON document (UTF-8, no byte-order mark), for build pipelines.
//
//   {
//     "schema": "korvelplan/1",
//     "tree": "<the tree's folder as given>",
//     "plans": [ {
//       "machine": { "name": "...", "release": "win7-sp1", "referenceVersion": "6.1.7601.17514",
//                    "architecture": "x64", "wow64": true, "language": 1031 },
//       "appPath": "C:\\Korvel\\", "settingsFile": "C:\\Korvel\\Korvel.XML" or null,
//       "packageFiles": [ "C:\\Korvel\\tools\\package.xml", ... ],
//       "window": true, "message": null or "the text of the box shown instead of the window",
//       "countdown": { "seconds": 30, "running": true },
//       "mainRows" and "detailRows": [ { "checked": true, "group": "..." or null, "caption": "...",
//                    "name": "...", "id": "...", "path": "...", "param": "...", "desc": "...",
//                    "prereq": "..." }, ... ], a detail row also with "sha256", "signer" and
//                    "thumbprint": "..." as the package gives them, or null,
//       "run": [ "command line", ... ], "restart": false,
//       "notOffered": [ { "file": "...", "command": 0 for the whole package or its number, "id": "...",
//                         "group": "..." or null,
//                         "name": "...", "path": "...", "reason": "..." }, ... ]
//     }, ... ],
//     "findings": [ { "code": "KP101", "severity": "error", "warning" or "information", "file": "...",
//                     "line": 1, "column": 1, "message": "..." }, ... ]
//   }
#pragma once

#include <string>
#include <vector>

#include "planner/lint/package_lint.h"
#include "planner/plan/plan.h"

std::string PlanJson(const std::u16string& tree, const std::vector<Plan>& plans,
                     const std::vector<LintFinding>& findings);
