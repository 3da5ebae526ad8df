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

# ---- --settings: the settings file's path, with a commented file made there when there is
# none, and a file that is there left as it is; the trainer reads the file it made ----
settings_named() {
  [ "$STATUS" = 0 ] && [ "$KIND" = information ] && [ "$LINES" = 1 ] &&
    [[ $MESSAGE == *"$(drv_settings_file)" ]]
}
if ! drv_remove_settings; then
  check_fail "--settings: setup: the settings file could not be removed"
else
  drv_run_options --settings
  settings_named && check_pass "--settings with no file: its path, '$MESSAGE', as information" ||
    check_fail "--settings with no file: $(run_report), want the path of $(drv_settings_file)"
  made=$(drv_settings_text 2>&1)
  # Comments and blank lines only, with a setting to take up and the games' sections told of.
  if [[ $made == *"# pace = 30"* ]] && [[ $made == *"[their-game.exe]"* ]] &&
    ! grep -qvE '^(#.*)?$' <<<"$made"; then
    check_pass "--settings with no file: it makes a file of comments, '# pace = 30' among them"
  else
    check_fail "--settings with no file: the file holds '$made'"
  fi
  if drv_start_trainer && vt_wait 10 drv_caption_is "$(check_form_text caption)"; then
    check_pass "--settings' file: the trainer started after reads it, taking no setting from it"
  else
    check_fail "--settings' file: the trainer started after shows '${CAPTION:-no window}'"
  fi
  drv_stop_trainer
  drv_write_settings "pace = 20"$'\n'"# mine"
  edited=$(drv_settings_text)
  drv_run_options --settings
  if settings_named && [ "$(drv_settings_text)" = "$edited" ]; then
    check_pass "--settings with an edited file: its path, and the file as the user left it"
  else
    check_fail "--settings with an edited file: $(run_report); the file: '$(drv_settings_text)'"
  fi
fi

# ---- The notification icon turned off: accepted on both systems, the trainer running ----
# ARGUMENT | SETTINGS FILE
while IFS='|' read -r argument file; do
  what="${argument:-tray = no in the file}"
  drv_write_settings "$file"
  if drv_start_trainer $argument; then
    check_pass "$what: the trainer runs, its window shown"
  else
    check_fail "$what: no trainer window: $(drv_trainer_output)"
  fi
  drv_stop_trainer
done <<'EOF_CASES'
--no-tray|
|tray = no
EOF_CASES
drv_remove_settings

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
