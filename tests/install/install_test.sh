#!/usr/bin/env bash
# `cmake --install` of the build tree given into a temporary prefix: the door, its manual
# page, the README and the example door directory land in their places and work.
set -euo pipefail
build=$1
. "$(dirname "$0")/installed_door.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

[ -f "$prefix/share/doc/tunx/README.md" ] || fail "no README in share/doc/tunx"
[ -x "$prefix/bin/tunx-node" ] || fail "no per-node launcher bin/tunx-node"
check_manual_page "$prefix/share/man/man1/tunx.1.gz"
check_example_call "$prefix/bin/tunx" "$prefix/share/doc/tunx/examples"
