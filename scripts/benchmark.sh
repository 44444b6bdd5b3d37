#!/usr/bin/env bash
# Builds the door and its benchmark in build-bench/ and runs it: the instructions, library
# calls and allocations of a page, counted under callgrind; idle cost at the menu, at
# a page prompt and in a chat, page and echo latency, CPU per page, 40 copies paging at
# once on two processors and start-up against a minimal pager, peak memory. Takes about two
# minutes; prints one table with the targets beside the figures. With --check it exits non-zero
# when a target is missed; --counts-only takes only the counts (seconds), and
# --keep-callgrind DIR keeps their callgrind files there for callgrind_annotate; with
# --console-attached a `tunx --console` client watches the timed pages.
# `--turn-about BASE [ROUNDS]` instead pages the door built at BASE (a path to another
# build's tunx), this door and this door with a console attached, turn about.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
cmake -S . -B build-bench -DTUNX_BENCH=ON -DTUNX_TESTS=OFF >/dev/null
if [[ "${1:-}" == --turn-about ]]; then
  cmake --build build-bench -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target tunx_turn_about >/dev/null
  exec build-bench/bench/tunx_turn_about "${@:2}"
fi
cmake --build build-bench -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target tunx_bench >/dev/null
exec build-bench/bench/tunx_bench "$@"
