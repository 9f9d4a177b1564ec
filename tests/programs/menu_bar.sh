#!/usr/bin/env bash
# Starts the real program under a virtual X server in the player's fort, presses Escape
# and takes a screenshot: the menu bar lies across
# the top of the window, its entries from the left, and nowhere else; a click on its
# third entry drops the options menu below it; Escape closes both and the top rows are the fort's again.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" menu-bar-test
copy_data_set "$build" "$work"
printf 'tracelevel=31;\nWelcomeGiven = 1\ntellTips = 0\nedgeScroll = 0\n' >> "$work/install/d/user.cfg"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
start_game "$program" "$work"
wait_for() { wait_for_log "$work" "$1" "$2"; }
wait_for S_GAME_STARTUP 300 || { echo "never reached the splash"; stop; exit 1; }
sleep 1
id=$(game_window_id)
[[ -n "$id" ]] || { echo "no game window"; stop; exit 1; }
wait_for S_FORT_META_INIT 300 || { echo "start-up never entered the fort"; stop; cat "$work/program.log"; exit 1; }
# The pointer rests in the middle of the board, away from the bar.
xdotool mousemove --window "$id" 320 300
sleep 1.5
import -window "$id" "$work/fort.png"
xdotool key --window "$id" Escape
sleep 1
import -window "$id" "$work/bar.png"
xdotool mousemove --window "$id" 150 8
sleep 0.3
xdotool click 1
sleep 1
import -window "$id" "$work/options.png"
xdotool key --window "$id" Escape
sleep 1
import -window "$id" "$work/closed.png"
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
for s in fort bar options closed; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done
mkdir -p "$build/testrun/menubar"
cp "$work"/*.png "$build/testrun/menubar/"
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    exit 1
fi

PYTHONPATH="$here/lib" python3 - "$work" <<'PY'
import sys
from shots import changed, load
work = sys.argv[1]
fort, bar, options, closed = (load(f"{work}/{n}.png") for n in ("fort", "bar", "options", "closed"))
problems = []
top = changed(fort, bar, (0, 0, 640, 16))
below = changed(fort, bar, (0, 40, 640, 480))
if top < 640 * 16 // 3 or below > 640 * 440 // 50:
    problems.append(f"menu bar: {top} pixels of the top rows changed, {below} below them")
dropped = changed(bar, options, (60, 16, 460, 400))
if dropped < 8000:
    problems.append(f"options menu: only {dropped} pixels changed under the bar's third entry")
back = changed(fort, closed, (0, 0, 640, 40))
if back > 640 * 40 // 50:
    problems.append(f"closed: {back} pixels of the top rows still differ from the fort")
print(f"bar: top {top}, below {below}; options menu {dropped}; after closing {back}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
