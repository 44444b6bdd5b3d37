#!/usr/bin/env bash
# Installs the Debian packages the door needs to build and test, when any is missing.
# As root it runs apt-get; otherwise it prints the one command that would.
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev libtelnet-dev libtelnet2 inetutils-telnet libgtest-dev libgmock-dev libvterm-dev)
# clang and its sanitizer runtimes (libFuzzer among them) serve the fuzz runs only: as root
# they are installed with the rest; otherwise their absence is noted and the fuzz runs skip.
fuzzing=(clang libclang-rt-dev)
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
