#!/usr/bin/env bash
# Installs what the door needs to build and run, builds it (without the tests), and runs it
# on the bundled demo in local mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DTUNX_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target tunx
cd demo
exec ../build/tunx "$@"
