#!/usr/bin/env bash
# Starts the real program under a virtual X server as a player meets it: after the title
# picture (a key ends it) the start screen's buttons stand over the title picture; a
# click on "Сетевая" with the real pointer through the real window opens the player's
# fort with the network settings over it. Each screenshot is checked for what changed.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" start-screen-test
copy_data_set "$build" "$work" start-screen
# The greeting was given before: the blank screen opens the start screen at once.
printf 'tracelevel=31;\nWelcomeGiven = 1\ntellTips = 0\n' >> "$work/install/d/user.cfg"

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
xdotool key --window "$id" space
wait_for 'Start screen button' 300 || { echo "no start screen"; stop; cat "$work/program.log"; exit 1; }
sleep 1.5
import -window "$id" "$work/start.png"
# The middle of the network game's button, as the start screen laid it out (its trace
# is in the program's code page).
label=$(printf 'Сетевая' | iconv -f UTF-8 -t CP1251)
export LC_ALL=C
read -r x y < <(grep -a "Start screen button \"$label\"" "$work/program.log" | tail -n 1 |
    sed -E 's/.* at ([0-9]+), ([0-9]+), ([0-9]+) x ([0-9]+).*/\1 \2 \3 \4/' | awk '{print $1 + int($3 / 2), $2 + int($4 / 2)}')
echo "$x $y" > "$work/button.txt"
xdotool mousemove --window "$id" "$x" "$y"
sleep 0.3
xdotool click 1
wait_for S_FORT_META_INIT 300 || { echo "the click did not open the fort"; stop; cat "$work/program.log"; exit 1; }
sleep 1.5
import -window "$id" "$work/fort.png"
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
for s in start fort; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done
mkdir -p "$build/testrun/start"
cp "$work"/*.png "$build/testrun/start/"
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    exit 1
fi

PYTHONPATH="$here/lib" python3 - "$work" "$build/d/pictures/titleMenu.gif" $(cat "$work/button.txt") <<'PY'
import sys
from shots import changed, load
work, title, bx, by = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

def ground(p, box):
    l, t, r, bt = box
    return sum(1 for y in range(t, bt) for x in range(l, r) if p[x, y][0] - p[x, y][2] > 32)

start, fort, picture = load(f"{work}/start.png"), load(f"{work}/fort.png"), load(title)
problems = []
if len(start) != 640 * 480:
    problems.append("the window is not 640 x 480")
# The buttons stand in their rows at y 190 and 213; above and below them the start
# screen is the title picture.
rows = changed(start, picture, (0, 186, 640, 236))
around = changed(start, picture, (0, 0, 640, 180)) + changed(start, picture, (0, 240, 640, 480))
if rows < 2000 or around > 640 * 480 // 50:
    problems.append(f"start screen: {rows} pixels differ from the title in the button rows, {around} elsewhere")
if not (186 <= by <= 236):
    problems.append(f"the network button's middle {bx}, {by} is not in the rows")
# The click opened the fort: island ground where the title's sky was, and the panel.
moved = changed(start, fort, (0, 0, 640, 480))
island = ground(fort, (0, 0, 640, 480)) - ground(start, (0, 0, 640, 480))
if moved < 640 * 480 // 4 or island < 640 * 480 // 20:
    problems.append(f"fort: {moved} pixels changed, {island} more of island ground")
print(f"start screen rows {rows}, elsewhere {around}; fort changed {moved}, island ground +{island}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
