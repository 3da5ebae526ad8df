#!/usr/bin/env bash
# The command line, the same on every system: --help shows the usage and --version the program's
# name and version, as information, and end with status 0; a bad argument (an unknown option, a
# value out of range or missing, a word that is no option) is an error of one line that names
# it in quotes and the accepted form, and ends with status 2.
# Usage: options.sh wine|x11
set -u
source "$(dirname "$0")/driver.sh"

ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
VERSION=$(sed -n 's/^project(vantrope_trainer VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
if [ -z "$VERSION" ]; then
  check_fail "setup: no version in $ROOT/CMakeLists.txt"
  check_finish
fi

# What the run reports, for a failure's message.
run_report() { echo "status $STATUS, kind $KIND, $LINES lines: '$MESSAGE'"; }

drv_run_options --help
if [ "$STATUS" = 0 ] && [ "$KIND" = information ] && [[ $MESSAGE == "Usage: vantrope-trainer"* ]] &&
  [[ $MESSAGE == *--pace=MS* ]] && [[ $MESSAGE == *--help* ]] && [[ $MESSAGE == *"0 to 1000"* ]]; then
  check_pass "--help: the usage as information, status 0"
else
  check_fail "--help: $(run_report)"
fi

drv_run_options --version
if [ "$STATUS" = 0 ] && [ "$KIND" = information ] && [ "$MESSAGE" = "vantrope-trainer $VERSION" ]; then
  check_pass "--version: '$MESSAGE' as information, status 0"
else
  check_fail "--version: $(run_report), want 'vantrope-trainer $VERSION'"
fi

# Every bad command line of the table both builds refuse.
check_table BAD_ARGUMENTS "$CHECK_BAD_ARGUMENTS"
for row in "${BAD_ARGUMENTS[@]}"; do
  IFS='|' read -r args named <<<"$row"
  IFS=';' read -ra argv <<<"$args"
  name="${argv[*]@Q}"
  drv_run_options "${argv[@]}"
  if [ "$STATUS" = 2 ] && [ "$KIND" = error ] && [ "$LINES" = 1 ] &&
    [[ $MESSAGE == *"'$named'"* ]] && [[ $MESSAGE == *--pace=MS* ]]; then
    check_pass "$name: status 2, error: $MESSAGE"
  else
    check_fail "$name: $(run_report), want status 2 and one error line naming '$named'"
  fi
done

check_finish
