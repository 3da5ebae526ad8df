#!/usr/bin/env bash
# The player's settings, the Windows build's own case: the English window's key list, read from
# its label. Everything else of the settings (own hotkeys, a key held elsewhere, show-hide, a
# repeat, the English caption, a hidden start) is the shared suite's (shared/settings.sh), for
# both builds.
set -u
source "$(dirname "$0")/shared/driver.sh" wine

if drv_start_trainer --language=en; then
  texts=$(e2e_probe texts)
  [[ $texts == *"1 Mystery weapon"* ]] && check_pass "English: the key list" ||
    check_fail "English: texts '$texts'"
else
  check_fail "English: no trainer window"
fi
drv_stop_trainer
check_finish
