#!/usr/bin/env bash
# Installs what is missing, builds, and runs Korvel under Wine on the bundled example packages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target example_tree  # Korvel.exe and the example tree only
python3 scripts/demo.py
