# Checks shared by the installation tests: what a sysop finds under an installed tree.
# Sourced; every check ends the test with a message when it fails.

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The manual page renders without a warning and has each section given after it.
check_manual_page() {
  local page=$1 warnings text section
  shift
  [ -f "$page" ] || fail "no manual page $page"
  warnings=$(mktemp)
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$warnings")
  [ ! -s "$warnings" ] || fail "the manual page $page warns: $(cat "$warnings")"
  rm -f "$warnings"
  for section in "$@"; do
    grep -qx "$section" <<<"$text" || fail "the manual page $page has no section $section"
  done
}

# Both manual pages of an installed tree, with every section a sysop looks for.
check_manual_pages() {
  local man1=$1
  check_manual_page "$man1/tunx.1.gz" NAME SYNOPSIS "COMMAND TAIL" OPTIONS DOOR.DEF \
    "DROP FILES" PORTS "THE SYSOP'S CONSOLE" "TIME LIMIT" "EXIT STATUS" LOGS "ERROR NUMBERS" \
    DIAGNOSTICS ENVIRONMENT FILES
  check_manual_page "$man1/tunx-node.1.gz" NAME SYNOPSIS DESCRIPTION "EXIT STATUS" DIAGNOSTICS \
    ENVIRONMENT
}

# The documents a sysop finds beside the examples; the licence is the package's copyright.
check_documents() {
  local doc=$1 file
  for file in README.md recipes.md copyright; do
    [ -s "$doc/$file" ] || fail "no $file in $doc"
  done
  grep -q "MIT License" "$doc/copyright" || fail "the copyright file is not the MIT licence"
  grep -q "the TUNX Reader developers" "$doc/copyright" || fail "the copyright file names no holder"
}

# The example door directory, copied as the manual page says, takes a caller on standard
# input and output from the title screen to the return to the BBS.
check_example_call() {
  local door=$1 examples=$2 work status
  [ -x "$door" ] || fail "no program $door"
  work=$(mktemp -d)
  cp -r "$examples" "$work/door"
  cd "$work/door" || fail "no example directory $examples"
  sed -i '4s/.*/STDIO/' DOOR.DEF
  sed -i '2s/.*/2400\r/' PCBOARD.SYS
  # The caller's side stays open until the door has ended: its end would be a hang-up.
  mkfifo caller
  exec 3<>caller
  printf 'c\r20\r' >&3
  status=0
  timeout 30 "$door" 1 <caller >received 2>/dev/null || status=$?
  exec 3>&-
  [ "$status" -eq 0 ] || fail "the call ended with status $status"
  grep -q "Returning to The Rusty Antenna BBS" received || fail "the caller was not sent back"
  cd / && rm -rf "$work"
}
