#!/usr/bin/env bash
# Installs what the door and its tests need, builds, and runs every test, then the short
# fuzz runs (scripts/fuzz.sh) where clang is there, then every test again in the build with
# AddressSanitizer and UndefinedBehaviorSanitizer (scripts/run-sanitized-tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/fuzz.sh
scripts/run-sanitized-tests.sh
