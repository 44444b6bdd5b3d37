#!/usr/bin/env bash
# Installs what is missing, builds, and runs the door on the bundled demo in local mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target tunx
cd demo
exec ../build/tunx "$@"
