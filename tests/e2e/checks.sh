# What every end-to-end script needs, for both builds: the shared helpers (waiting on a
# condition with a deadline, the processes a script started, displays), counting checks that
# pass or fail, and the data files the checks compare with. Source it.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

CHECK_FAILS=0

check_fail() {
  echo "FAIL: $*"
  CHECK_FAILS=$((CHECK_FAILS + 1))
}

check_pass() { echo "ok: $*"; }

# check_form_text NAME: the trainer window's text NAME (caption, caption.en), as the form shows
# it, that checks compare with.
CHECK_FORM_TEXTS=$(dirname "${BASH_SOURCE[0]}")/shared/form_texts.txt
check_form_text() {
  local text
  text=$(sed -n "s/^$1 //p" "$CHECK_FORM_TEXTS")
  [ -n "$text" ] || { echo "FAIL: setup: no text '$1' in $CHECK_FORM_TEXTS" >&2; return 1; }
  echo "$text"
}

# check_table ARRAY FILE: ARRAY gets the lines of the data file FILE, its comments left out. A
# file with none, lost or emptied, is a setup failure: a table's suite must not pass by checking
# nothing.
check_table() {
  mapfile -t "$1" < <(grep -v '^#' "$2" 2>/dev/null)
  eval "[ \${#$1[@]} -gt 0 ]" || check_fail "setup: no cases in $2"
}
# The bad command lines every build must refuse, and the argument each error names: ARGS|NAMED
# lines, ARGS separated by ";".
CHECK_BAD_ARGUMENTS=$(dirname "${BASH_SOURCE[0]}")/shared/bad_arguments.txt

# Ends the script: exit 1 if any check failed.
check_finish() {
  if [ "$CHECK_FAILS" -gt 0 ]; then
    echo "$CHECK_FAILS check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
