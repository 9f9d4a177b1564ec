#!/usr/bin/env bash
# Starts the real program under a virtual X server with the setting that begins the
# mission FirstStorm once the player's fort is open, closes the mission's objective with
# its button as a player would, and expects the mission to set its rules and judge its
# criteria, with no failed invariant, and the program to end with exit code 0.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" mission-start-test
copy_data_set "$build" "$work"
printf 'tracelevel=29;\nmissionAtStart = "FirstStorm"\n' >> "$work/install/d/user.cfg"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
start_game "$program" "$work"
wait_for() {
    wait_for_log "$work" "$1" && return 0
    echo "never traced: $1"
    kill "$pid"
    cat "$work/program.log"
    exit 1
}
wait_for 'Launching mission "FirstStorm"'
sleep 1
id=$(game_window_id)
[[ -n "$id" ]] || { echo "no game window"; kill "$pid"; exit 1; }
# The objective's button sits under its text in the middle of the view.
xdotool mousemove --window "$id" 320 289 click 1
wait_for 'The mission FirstStorm judges 3 criteria; the money is 3000.'
kill -TERM "$pid"
wait "$pid"
INSIDE
xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    exit 1
fi
echo "the mission began, set its rules and judged its criteria"
