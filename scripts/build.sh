#!/usr/bin/env bash
# Configures and builds the door and its tests in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DTUNX_TESTS=ON "$@" >/dev/null
cmake --build build -j "$(nproc)"
