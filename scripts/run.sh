#!/usr/bin/env bash
# Builds the optimised Padrel (build/release, the sample map compiled beside the program) and
# starts it on the bundled sample data. The tests build and run on the dev preset instead
# (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f product/app/main.cpp ]; then
    echo "Padrel has no main window yet: there is no program to start." >&2
    exit 1
fi
bash scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
# The program depends on the sample map, so this also compiles the map when it is missing or
# a source extract changed.
cmake --build --preset release -j "$jobs" --target padrel
exec ./build/release/padrel "$@"
