#!/usr/bin/env bash
# Installs the Debian packages the door needs to build and test, when any is missing.
# As root it runs apt-get; otherwise it prints the one command that would.
set -euo pipefail

# man-db renders the manual page in its test; dpkg-dev and file let CPack build the
# Debian package and find its dependencies.
packages=(g++ cmake make pkg-config libncurses-dev libtelnet-dev libtelnet2 inetutils-telnet libgtest-dev
  libgmock-dev libvterm-dev man-db dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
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
