# What a suite written once for both builds runs on: the driver its first argument names (wine:
# the Windows build under Wine; x11: the native program), each defining the same drv_ functions
# over its own system's tools, the few that are the same on both defined here. Source it from a
# suite with the suite's arguments; a system's own suites source it too, with their system's
# name, and use its library (e2e_lib.sh, x11/e2e/lib.sh) only for what the drivers do not do.
#
#   drv_start_target          the window typed into; fails if it does not show
#   drv_start_trainer ARGS... the trainer with ARGS, and its window shown; sets TRAINER_PID
#   drv_stop_trainer          ends the trainer started last and waits until it is gone
#   drv_caption               prints the trainer window's caption
#   drv_caption_is TEXT       true if the caption is TEXT; sets CAPTION
#   drv_clear_target          forgets what the target was typed so far
#   drv_focus_target          the target in front with the keyboard focus, as the trainer sees it
#   drv_press KEYS...         presses and releases KEYS (xdotool's key names) one after another
#   drv_keys ARGS...          runs xdotool's keyboard command ARGS (key, keydown, keyup, sleep)
#   drv_hold KEY MS           holds KEY down for MS milliseconds, the keyboard auto-repeating
#   drv_wait_typed WANT [PACE]
#                             waits until the target shows WANT and nothing more comes, the
#                             trainer typing at PACE ms; sets TYPED
#   drv_typed_settled         true once something is typed and nothing more comes; sets TYPED
#   drv_presses_are NAMES...  true if the target's key presses since it was cleared were NAMES
#                             (keysym names with Shift and the locks applied, e.g. Shift_L
#                             numbersign); sets PRESSES to what the system recorded
#   drv_numlock_on            Num Lock on, and seen on by the programs; back as it was at the end
#   drv_target_text           prints what the target was typed since it was cleared
#   drv_focus_target_and_press KEYS...
#                             the target in front and KEYS pressed the moment it is, with no
#                             pause between them, before the trainer need have seen the focus move
#   drv_start_game            the game: a window of another program that records what it is typed
#   drv_game_name             prints the game's name as a player gives it (its file's, no .exe)
#   drv_focus_game            the game in front with the keyboard focus
#   drv_clear_game            forgets what the game was typed so far
#   drv_game_text             prints what the game was typed since it was cleared, in lower case
#   drv_wait_game_typed WANT  waits until the game shows WANT and nothing more comes; sets GAMED
#   drv_game_seen             prints the letters the game saw typed since it was cleared, in lower
#                             case, read the way that loses the fewest as the focus moves
#   drv_game_seen_settled     true once the game saw something and nothing more comes; sets GAMED
#   drv_wait_game_seen WANT [PACE]
#                             waits until the game saw WANT and nothing more comes, the trainer
#                             typing at PACE ms; sets GAMED
#   drv_game_ways             prints, one a line, "KIND WAY LETTERS" for each way the game reads
#                             the keyboard: KIND events (each key press, queued) or looks (the
#                             keyboard's state once a frame); LETTERS what WAY saw go down since
#                             the game was cleared, in lower case
#   drv_wait_game_events WANT [PACE]
#                             waits until every events way saw WANT and the game settles, the
#                             trainer typing at PACE ms
#   drv_game_looks_excused PACE
#                             true if the system may let the looks miss a key held PACE ms since
#                             the game was cleared (a frame came late, or key states are cached)
#   drv_keys_down             prints the keys down now (keysym names); empty when none is
#   drv_double_click X Y      double-clicks the trainer window's client point (X, Y)
#   drv_trainer_hidden        true if the trainer's window is hidden
#   drv_trainer_shown         true if the trainer's window is shown
#   drv_trainer_alive         true while the trainer started last runs
#   drv_trainer_in_front      true if the trainer's window has the keyboard focus
#   DRV_FRONT_ON_SHOW         1 where the trainer's window, shown again by a second start, comes
#                             to the front by itself, 0 where that is a window manager's to do
#   drv_second_start ARGS...  starts the trainer again with ARGS while one runs, and counts the
#                             trainer's windows meanwhile; sets SECOND_CODE (its exit status;
#                             124: still running after a while) and MOST (the most trainer
#                             windows there were at one time)
#   drv_start_trainer_unseen ARGS...
#                             the trainer with ARGS (--hidden among them), once its window is
#                             made; sets TRAINER_PID
#   drv_hold_elsewhere KEY    another program takes the top-row digit KEY as its hotkey
#   drv_release_elsewhere     and lets it go
#   drv_close_trainer HOW     closes the trainer: HOW is escape (Esc in its window) or close (the
#                             window system's close request, as from a title bar's button)
#   drv_close_when_down KEY HOW
#                             waits until KEY (a letter) goes down, then closes the trainer HOW
#                             the moment it is; false if KEY never went down
#   drv_wait_trainer_exit SECONDS
#                             waits for the trainer started last to end; sets EXIT_CODE (124:
#                             still running)
#   drv_trainer_output        prints what the trainer started last wrote on its output streams
#   drv_write_settings TEXT   TEXT (lines split by newlines) is the settings file of the trainer
#                             started next, where the system keeps it
#   drv_settings_file         prints that file's name, without its folder
#   drv_remove_settings       the trainer started next has no settings file
#   drv_settings_text         prints the settings file's text, lines ending in LF
#   drv_run_options ARGS...   runs the trainer with ARGS on its command line to its end, its
#                             message read and done with as a user would; sets STATUS (the exit
#                             status; 124: still running), KIND (how the message was shown:
#                             information, error, or what else came), MESSAGE (its text, line
#                             breaks as newlines) and LINES (how many lines it takes)

# A driver's other drv_ functions and DRV_ variables are its own: only its system's suites use
# them.

# ---- The same on every system ----
drv_caption_is() { CAPTION=$(drv_caption) && [ "$CAPTION" = "$1" ]; }
drv_press() { xdotool key "$@"; }
drv_keys() { xdotool "$@"; }
drv_stop_trainer() {
  [ -n "${TRAINER_PID:-}" ] || return 0
  vt_stop "$TRAINER_PID"
  TRAINER_PID=
}
drv_trainer_alive() { kill -0 "${TRAINER_PID:-}" 2>/dev/null; }
drv_wait_trainer_exit() { vt_wait_exit "$TRAINER_PID" "$1"; }

case ${1:-} in
  wine | x11) source "$(dirname "${BASH_SOURCE[0]}")/driver_$1.sh" ;;
  *)
    echo "usage: $0 wine|x11"
    exit 2
    ;;
esac
