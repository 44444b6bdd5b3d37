#!/bin/sh
# Runs the door for one node of a BBS that starts every node's doors from one directory.
#
#   tunx-node NODE [ARGUMENT...]     run the door for NODE (what the BBS calls)
#   tunx-node --port PORT NODE [ARGUMENT...]
#                                    the same, the caller at the TCP port PORT that the
#                                    BBS opens on this machine (ENiGMA½'s {srvPort})
#   tunx-node --setup NODE DROPFILE  make NODE's directory, its DOOR.DEF naming DROPFILE
#
# The door's home is the directory the launcher is started in (or TUNX_HOME): the shared
# DOOR.DEF (one item to a line), the review files TUNX*.TXT, ERRORS.DOR and, unless the
# door is installed on the PATH, the door `tunx` itself. Node n runs in home/node<n>, whose
# own DOOR.DEF is the shared one with item 3, the drop file, replaced by that node's; the
# review files and ERRORS.DOR are linked in from home before every run, so that files
# added later are seen. The door gets the node number and the other arguments, and keeps
# its standard input and output: the caller's line on a stdio BBS. Ends with the door's
# exit status; 4 (the door's own for a failed start) when the node cannot be run.
set -eu

home=${TUNX_HOME:-$(pwd)}

fail() {
  echo "tunx-node: $*" >&2
  exit 4
}

# A node is a number from 1: it names a directory, so nothing else may pass.
check_node() {
  case $1 in
    '' | *[!0-9]* | 0*) fail "the node must be a number from 1, not '$1'" ;;
  esac
}

setup() {
  [ $# -eq 2 ] || fail "usage: $0 --setup NODE DROPFILE"
  check_node "$1"
  drop=$2
  case $drop in
    *'"'*) fail "a drop-file path may not hold a double quote" ;;
    *,*) drop="\"$drop\"" ;;  # quoted, or the comma would split the item
  esac
  [ -f "$home/DOOR.DEF" ] || fail "$home/DOOR.DEF is missing: write the shared one first"
  mkdir -p "$home/node$1"
  # Line 3 is replaced; a line end of CR LF stays CR LF.
  awk -v drop="$drop" 'NR == 3 { cr = sub(/\r$/, ""); $0 = drop (cr ? "\r" : "") } { print }' \
    "$home/DOOR.DEF" >"$home/node$1/DOOR.DEF"
  echo "node $1: $home/node$1/DOOR.DEF reads the drop file $2"
}

if [ "${1:-}" = "--setup" ]; then
  shift
  setup "$@"
  exit 0
fi

# The door reaches the caller through the port its DOOR.DEF names (item 4, COMn), led
# to the BBS's TCP port.
port=
if [ "${1:-}" = "--port" ]; then
  [ $# -ge 2 ] || fail "usage: $0 --port PORT NODE [ARGUMENT...]"
  port=$2
  shift 2
  case $port in
    '' | *[!0-9]*) fail "the port must be a number, not '$port'" ;;
  esac
fi

[ $# -ge 1 ] || fail "usage: $0 [--port PORT] NODE [ARGUMENT...] or $0 --setup NODE DROPFILE"
node=$1
check_node "$node"
dir=$home/node$node
[ -f "$dir/DOOR.DEF" ] ||
  fail "node $node is not set up ($dir/DOOR.DEF is missing): run $0 --setup $node DROPFILE"
[ -e "$home/ERRORS.DOR" ] || : >"$home/ERRORS.DOR"
for file in "$home"/TUNX*.TXT "$home"/ERRORS.DOR; do
  if [ -e "$file" ]; then ln -sfn "$file" "$dir/$(basename -- "$file")"; fi
done
door=$home/tunx
[ -x "$door" ] || door=$(command -v tunx) || fail "no door: neither $home/tunx nor tunx on the PATH"
if [ -n "$port" ]; then
  com=$(awk 'NR == 4 { sub(/\r$/, ""); gsub(/^[ \t"]+|[ \t"]+$/, ""); print; exit }' \
    "$dir/DOOR.DEF")
  case $com in
    COM[1-9] | COM[1-9][0-9] | COM[1-9][0-9][0-9]) ;;
    *) fail "--port needs a COMn port as item 4 of $dir/DOOR.DEF, not '$com'" ;;
  esac
  export "TUNX_$com=tcp:localhost:$port"
fi
cd "$dir"
exec "$door" "$@"
