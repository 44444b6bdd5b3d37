#!/usr/bin/env bash
# Builds the door and its benchmark in build-bench/ and runs it: idle cost at the menu
# prompt and in an open chat, page and echo latency and start-up against a minimal pager,
# peak memory. Takes about a minute; prints one table with the targets beside the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DTUNX_BENCH=ON -DTUNX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target tunx_bench
exec build-bench/bench/tunx_bench
