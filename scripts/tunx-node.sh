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
# review files, ERRORS.DOR and the call log TUNX.LOG are linked in from home before every
# run, so that files added later are seen and all nodes log into one place. The door gets
# the node number and the other arguments, and keeps its standard input and output: the
# caller's line on a stdio BBS. Ends with the door's exit status; 4 (the door's own for a
# failed start) when the node cannot be run.
#
# A node that cannot be run is the sysop's news, never the caller's: the reason goes to
# home's TUNX.LOG as a call that never started (in the door's own line format), to syslog
# when TUNX_SYSLOG names a facility as it does for the door, and to standard error only
# when that is not the caller's (the same file as standard input or output, as under a BBS
# that gives the door one terminal). The caller is sent nothing.
set -eu

home=${TUNX_HOME:-$(pwd)}

# For the sysop's own command (--setup): standard error is the sysop's terminal.
fail() {
  echo "tunx-node: $*" >&2
  exit 4
}

# Standard error leads to the caller, or nowhere.
stderr_is_callers() {
  err=$(stat -L -c %d:%i "/proc/$$/fd/2" 2>/dev/null) || return 0
  for fd in 0 1; do
    [ "$(stat -L -c %d:%i "/proc/$$/fd/$fd" 2>/dev/null)" != "$err" ] || return 0
  done
  return 1
}

# The facility TUNX_SYSLOG names, "user" for a name that is none; nothing when unset,
# empty or 0.
syslog_facility() {
  case ${TUNX_SYSLOG:-} in
    '' | 0) return 1 ;;
    auth | authpriv | cron | daemon | ftp | lpr | mail | news | syslog | user | uucp | local[0-7])
      echo "$TUNX_SYSLOG" ;;
    *) echo user ;;
  esac
}

# Control bytes would break the log's fields and lines.
clean() {
  printf '%s' "$1" | tr '\000-\037\177' ' '
}

# A node run the launcher cannot start: the call log's line, syslog, then standard error
# where that is the sysop's.
refuse() {
  message="tunx-node: $*"
  log=$home/TUNX.LOG
  # Only a regular file (or none yet) is a log: a FIFO would block.
  if [ -f "$log" ] || [ ! -e "$log" ]; then
    tab=$(printf '\t')
    line="start=$(date '+%Y-%m-%d %H:%M:%S')${tab}node=$(clean "${node-}")${tab}caller=${tab}line="
    line="$line${tab}speed=${tab}minutes=0.0${tab}reviews=${tab}created=${tab}end=error"
    line="$line${tab}status=4${tab}note=$(clean "$message")"
    # One write with O_APPEND, as the door's lines are.
    { printf '%s\n' "$line" >>"$log"; } 2>/dev/null || :
  fi
  if facility=$(syslog_facility); then
    logger -t tunx-node -p "$facility.err" -- "$message" 2>/dev/null || :
  fi
  stderr_is_callers || echo "$message" >&2
  exit 4
}

# A node is a number from 1: it names a directory, so nothing else may pass. The second
# argument is how a refusal is said (fail or refuse).
check_node() {
  case $1 in
    '' | *[!0-9]* | 0*) "$2" "the node must be a number from 1, not '$1'" ;;
  esac
}

setup() {
  [ $# -eq 2 ] || fail "usage: $0 --setup NODE DROPFILE"
  check_node "$1" fail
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
  [ $# -ge 2 ] || refuse "usage: $0 --port PORT NODE [ARGUMENT...]"
  port=$2
  shift 2
  case $port in
    '' | *[!0-9]*) refuse "the port must be a number, not '$port'" ;;
  esac
fi

[ $# -ge 1 ] || refuse "usage: $0 [--port PORT] NODE [ARGUMENT...] or $0 --setup NODE DROPFILE"
node=$1
check_node "$node" refuse
dir=$home/node$node
[ -f "$dir/DOOR.DEF" ] ||
  refuse "node $node is not set up ($dir/DOOR.DEF is missing): run $0 --setup $node DROPFILE"
# A home the BBS's user may not write to leaves the door its own logs in the node's
# directory: nothing of it reaches the caller's stream.
for log in ERRORS.DOR TUNX.LOG; do
  [ -e "$home/$log" ] || { : >"$home/$log"; } 2>/dev/null || :
done
for file in "$home"/TUNX*.TXT "$home"/ERRORS.DOR "$home"/TUNX.LOG; do
  if [ -e "$file" ]; then ln -sfn "$file" "$dir/$(basename -- "$file")" 2>/dev/null || :; fi
done
door=$home/tunx
[ -x "$door" ] || door=$(command -v tunx) || refuse "no door: neither $home/tunx nor tunx on the PATH"
if [ -n "$port" ]; then
  com=$(awk 'NR == 4 { sub(/\r$/, ""); gsub(/^[ \t"]+|[ \t"]+$/, ""); print; exit }' \
    "$dir/DOOR.DEF")
  case $com in
    COM[1-9] | COM[1-9][0-9] | COM[1-9][0-9][0-9]) ;;
    *) refuse "--port needs a COMn port as item 4 of $dir/DOOR.DEF, not '$com'" ;;
  esac
  export "TUNX_$com=tcp:localhost:$port"
fi
cd "$dir" 2>/dev/null || refuse "cannot enter $dir"
exec "$door" "$@"
