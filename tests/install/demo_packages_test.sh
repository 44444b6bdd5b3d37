#!/usr/bin/env bash
# The packages the scripts ask for on a machine that has none of them, run as a user who
# is not root: the demo asks for what the door needs to build and run and stops there; the
# test command asks for the test libraries and tools besides.
set -euo pipefail
source_dir=$1
. "$(dirname "$0")/installed_door.sh"

stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# Nothing is installed, the user is not root, and neither apt-get nor a build may run.
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$stubs/id"
for tool in apt-get sudo cmake; do
  printf '#!/bin/sh\necho %s >>"%s/ran"\nexit 1\n' "$tool" "$stubs" >"$stubs/$tool"
done
chmod +x "$stubs"/*

# The words of the "sudo apt-get install ..." line a script printed, one to a line.
asked_for() { sed -n 's/^ *sudo apt-get install //p' <<<"$1" | tr ' ' '\n'; }

door_packages=(g++ cmake pkg-config libncurses-dev libtelnet-dev)
test_packages=(libgtest-dev libgmock-dev libvterm-dev inetutils-telnet man-db dpkg-dev valgrind clang)

if demo=$(PATH="$stubs:/usr/bin:/bin" "$source_dir/scripts/run-demo.sh" 2>&1); then
  fail "the demo went on without its packages: $demo"
fi
[ ! -e "$stubs/ran" ] || fail "the demo ran $(cat "$stubs/ran") before its packages were there"
demo_asks=$(asked_for "$demo")
for p in "${door_packages[@]}"; do
  grep -qx -- "$p" <<<"$demo_asks" || fail "the demo does not ask for $p: $demo"
done
for p in "${test_packages[@]}"; do
  if grep -qx -- "$p" <<<"$demo_asks" || grep -q -- "$p" <<<"$demo"; then
    fail "the demo asks for the test package $p: $demo"
  fi
done

tests=$(PATH="$stubs:/usr/bin:/bin" "$source_dir/scripts/install-deps.sh" --tests 2>&1) || true
tests_asks=$(asked_for "$tests")
for p in "${door_packages[@]}" libgtest-dev libgmock-dev libvterm-dev inetutils-telnet; do
  grep -qx -- "$p" <<<"$tests_asks" || fail "the tests' install does not ask for $p: $tests"
done
grep -q "For the fuzz runs: sudo apt-get install clang" <<<"$tests" ||
  fail "the tests' install does not name clang for the fuzz runs: $tests"
