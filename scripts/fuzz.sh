#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/ and runs each for TUNX_FUZZ_SECONDS (30) from its seed corpus in
# tests/fuzz/corpus, then prints how many inputs each ran. Without clang++ and its libFuzzer
# runtime it says so and succeeds: the fuzz runs are an extra, not a requirement of the build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${TUNX_FUZZ_SECONDS:-30}"

probe='extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }'
if ! command -v clang++ >/dev/null ||
   ! echo "$probe" | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "fuzz: no clang++ with libFuzzer here; the fuzz runs are skipped"
  exit 0
fi

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUNX_FUZZ=ON \
  -DTUNX_TESTS=OFF -DTUNX_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build-fuzz -j "$(nproc)"
status=0
# All at once: the stage lasts as long as one target, however many there are.
targets=$(ctest --test-dir build-fuzz -N | sed -n 's/^Total Tests: //p')
ctest --test-dir build-fuzz --output-on-failure -j "$targets" || status=$?
# One line a target: its name and libFuzzer's count of inputs run.
grep -E '^[0-9]+/[0-9]+ Test: fuzz\.|^Done [0-9]+ runs' build-fuzz/Testing/Temporary/LastTest.log |
  paste -d ' ' - - | sed -E 's/^[0-9]+\/[0-9]+ Test: /fuzz: /'
exit "$status"
