#!/usr/bin/env bash
# Plays the real program's demo under a virtual X server with the real pointer and keys:
# the start screen's "Демо" offers "Буря бушует"; its battle on the demo's fort starts
# with the demo's tell, whose button lets the game run; the four computer players of the
# fort then each lay bridges and a workshop of their own, and their bridges show on
# the minimap; the menu bar's game menu ends the demo, and the start screen shows again.
# No invariant failed.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" demo-play-test
copy_data_set "$build" "$work" start-screen
# The greeting was given before; the pointer never scrolls the view from the edges.
printf 'tracelevel=31;\nWelcomeGiven = 1\ntellTips = 0\nedgeScroll = 0\n' >> "$work/install/d/user.cfg"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
start_at_start_screen "$program" "$work"

press_traced 'Start screen button' 'Демо'
press_traced 'Menu item' 'Буря бушует'
wait_traced 'Launching mission "DemoStormRages"'
wait_traced S_BATT_RUNNING
wait_traced 'The mission DemoStormRages shows the tell "Demo".'
press_traced 'Tell button' 'OK'
xdotool mousemove --window "$id" 600 460
sleep 1.5
import -window "$id" "$work/begun.png"
# Each computer player builds a workshop on its island.
for player in 1 2 3 4; do
    grep -aqE "laid [a-z]+Factory at [0-9]+, [0-9]+ for player $player," "$work/program.log" && continue
    for _ in $(seq 1 900); do
        grep -aqE "laid [a-z]+Factory at [0-9]+, [0-9]+ for player $player," "$work/program.log" && break
        kill -0 "$pid" 2>/dev/null || traced_fail "program ended early"
        sleep 0.1
    done
done
sleep 1
import -window "$id" "$work/built.png"

xdotool key --window "$id" Escape
press_traced 'Menu item' 'Игра'
press_traced 'Menu item' 'Закончить'
wait_traced 'Start screen button "Выход"' 2
sleep 1.5
import -window "$id" "$work/back.png"
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
for s in start begun built back; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done
mkdir -p "$build/testrun/demo"
cp "$work"/*.png "$work/program.log" "$build/testrun/demo/"
problems=0
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    problems=1
fi
for player in 1 2 3 4; do
    for what in "laid [a-z]+Factory at" "laid bridge at"; do
        if ! grep -aqE "$what [0-9]+, [0-9]+ for player $player," "$work/program.log"; then
            echo "computer player $player never traced \"$what\""
            problems=1
        fi
    done
    grep -aq "The computer player $player (" "$work/program.log" || { echo "no computer player $player"; problems=1; }
done
grep -a "The computer player\|laid [a-z]*Factory" "$work/program.log" | iconv -f CP1251 -t UTF-8
# The demo ended by its menu leaves the battle for the start screen.
grep -aq "The tutorial DemoStormRages ends" "$work/program.log" || { echo "the demo never ended"; problems=1; }
(( problems == 0 )) || exit 1

PYTHONPATH="$here/lib" python3 - "$work" <<'PY'
import sys
from shots import changed, load
work = sys.argv[1]
start, begun, built, back = (load(f"{work}/{n}.png") for n in ("start", "begun", "built", "back"))
problems = []
# The minimap at the bottom left shows the whole board without its clouds: the computer
# players' bridges and pieces grew on it.
minimap = (0, 402, 80, 480)
grown = changed(begun, built, minimap)
print(f"the minimap changed in {grown} pixels while the computer players built")
if grown < 20:
    problems.append(f"the minimap changed in only {grown} pixels")
differ = changed(start, back, (0, 0, 640, 480))
print(f"after the demo: {differ} pixels differ from the first start screen")
if differ > 640 * 480 // 50:
    problems.append(f"after the demo the start screen differs in {differ} pixels")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
echo "the demo's four computer players built in the real program, and its menu led back to the start screen"
