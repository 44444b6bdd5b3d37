#!/usr/bin/env bash
# Builds the door and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ (unoptimised, which compiles fastest) and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTUNX_SANITIZE=ON -DTUNX_TESTS=ON >/dev/null
cmake --build build-sanitize -j "$(nproc)"
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)"
