#!/usr/bin/env bash
# Installs the Debian packages the door needs to build and run, when any is missing; with
# --tests also those its tests and benchmark need. As root it runs apt-get; otherwise it
# prints the one command that would.
set -euo pipefail

# The compiler and build tools, and the libraries the door links: ncurses for the sysop's
# console, libtelnet for telnet callers.
packages=(g++ cmake make pkg-config libncurses-dev libtelnet-dev)
fuzzing=()
if [ "${1:-}" = "--tests" ]; then
  # GoogleTest, libvterm to read the door's console, the telnet client the end-to-end
  # tests call in with; man-db renders the manual page in its test, and dpkg-dev and file
  # let CPack build the Debian package and find its dependencies; valgrind counts the
  # benchmark's instructions, library calls and allocations per page.
  packages+=(libgtest-dev libgmock-dev libvterm-dev inetutils-telnet man-db dpkg-dev file
             valgrind)
  # clang and its sanitizer runtimes (libFuzzer among them) serve the fuzz runs only: as
  # root they are installed with the rest; otherwise their absence is noted and the fuzz
  # runs skip.
  fuzzing=(clang libclang-rt-dev)
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--tests]" >&2
  exit 2
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_fuzzing=()
for p in "${fuzzing[@]}"; do installed "$p" || missing_fuzzing+=("$p"); done
if [ "$(id -u)" -eq 0 ]; then
  missing+=("${missing_fuzzing[@]}")
elif [ ${#missing_fuzzing[@]} -gt 0 ]; then
  echo "For the fuzz runs: sudo apt-get install ${missing_fuzzing[*]}"
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
