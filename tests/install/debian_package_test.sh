#!/usr/bin/env bash
# The Debian package CPack builds from the build tree given: its files under /usr, its
# copyright file, its dependencies on the libraries the door links, and a door that works
# once unpacked.
set -euo pipefail
build=$1
. "$(dirname "$0")/installed_door.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(echo "$out"/tunx_*.deb)
[ -f "$deb" ] || fail "no package tunx_*.deb"

[ "$(dpkg-deb -f "$deb" Package)" = tunx ] || fail "the package is not named tunx"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6; do
  grep -q "$library" <<<"$depends" || fail "no dependency on $library: $depends"
done

dpkg-deb -x "$deb" "$out/root"
[ -x "$out/root/usr/bin/tunx-node" ] || fail "no per-node launcher /usr/bin/tunx-node"
check_documents "$out/root/usr/share/doc/tunx"
check_manual_pages "$out/root/usr/share/man/man1"
check_example_call "$out/root/usr/bin/tunx" "$out/root/usr/share/doc/tunx/examples"
