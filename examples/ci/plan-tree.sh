#!/usr/bin/env bash
# A build-pipeline step for a package tree: plans it for every machine profile and fails the
# pipeline on a file that yields nothing, a prerequisite cycle or a wrong installer digest (exit
# code 2) and on usage or input errors (3); warnings (1) and information pass but stay in the
# report. The JSON report is kept as plan.json for the pipeline's artifacts.
#
#   examples/ci/plan-tree.sh [KORVELPLAN] [PROFILES] [TREE]
set -uo pipefail
korvelplan=${1:-build/native/planner/KorvelPlan}
profiles=${2:-examples/profiles}
tree=${3:-examples/packages}

"$korvelplan" --json --profiles "$profiles" "$tree" > plan.json
status=$?
"$korvelplan" --lint-only "$tree" | sed -n '/^Findings/,$p'
case $status in
  0) echo "plan: no warning or error" ;;
  1) echo "plan: warnings (see above); the tree may ship" ;;
  2) echo "plan: errors (see above); the tree must not ship"; exit 2 ;;
  *) echo "plan: KorvelPlan could not plan the tree (exit code $status)"; exit "$status" ;;
esac
