#!/usr/bin/env bash
# Builds Padrel and starts it on its bundled sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f product/app/main.cpp ]; then
    echo "Padrel has no main window yet: there is no program to start." >&2
    exit 1
fi
bash scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs" --target padrel
exec ./build/dev/padrel "$@"
