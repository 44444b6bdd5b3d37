#!/usr/bin/env bash
# `cmake --install` of the build tree given into a temporary prefix: the door and its
# launcher, their manual pages, the documents and the example door directory land in their
# places and work.
set -euo pipefail
build=$1
. "$(dirname "$0")/installed_door.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/tunx-node" ] || fail "no per-node launcher bin/tunx-node"
check_documents "$prefix/share/doc/tunx"
check_manual_pages "$prefix/share/man/man1"
check_example_call "$prefix/bin/tunx" "$prefix/share/doc/tunx/examples"
