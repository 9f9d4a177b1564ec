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
export LC_ALL=C
start_game "$program" "$work"
fail() { echo "$1"; stop; cat -v "$work/program.log"; exit 1; }
# wait_for TEXT [COUNT [TENTHS]]: until the log holds the line TEXT (UTF-8 here, the
# program's code page there) COUNT times (1), for at most TENTHS tenths of a second (300).
wait_for() {
    local text count
    text=$(printf '%s' "$1" | iconv -f UTF-8 -t CP1251)
    count=${2:-1}
    for _ in $(seq 1 "${3:-300}"); do
        (( $(grep -acF -- "$text" "$work/program.log" || true) >= count )) && return 0
        kill -0 "$pid" 2>/dev/null || fail "program ended early"
        sleep 0.1
    done
    fail "never traced ($count times): $1"
}
# press WHAT LABEL [COUNT]: waits for the COUNTth traced place (1) of the start screen
# button, tell button or menu item with that label and clicks its middle.
press() {
    wait_for "$1 \"$2\" at" "${3:-1}"
    sleep 0.5
    local text
    text=$(printf '%s "%s" at' "$1" "$2" | iconv -f UTF-8 -t CP1251)
    read -r x y < <(grep -aF -- "$text" "$work/program.log" | tail -n 1 |
        sed -E 's/.* at (-?[0-9]+), (-?[0-9]+), ([0-9]+) x ([0-9]+).*/\1 \2 \3 \4/' |
        awk '{print $1 + int($3 / 2), $2 + int($4 / 2)}')
    xdotool mousemove --window "$id" "$x" "$y"
    sleep 0.3
    xdotool click 1
}
wait_for S_GAME_STARTUP
sleep 1
id=$(game_window_id)
[[ -n "$id" ]] || fail "no game window"
xdotool key --window "$id" space
wait_for 'Start screen button "Выход"'
sleep 1.5
import -window "$id" "$work/start.png"

press 'Start screen button' 'Демо'
press 'Menu item' 'Буря бушует'
wait_for 'Launching mission "DemoStormRages"'
wait_for S_BATT_RUNNING
wait_for 'The mission DemoStormRages shows the tell "Demo".'
press 'Tell button' 'OK'
xdotool mousemove --window "$id" 600 460
sleep 1.5
import -window "$id" "$work/begun.png"
# Each computer player builds a workshop on its island.
for player in 1 2 3 4; do
    grep -aqE "laid [a-z]+Factory at [0-9]+, [0-9]+ for player $player," "$work/program.log" && continue
    for _ in $(seq 1 900); do
        grep -aqE "laid [a-z]+Factory at [0-9]+, [0-9]+ for player $player," "$work/program.log" && break
        kill -0 "$pid" 2>/dev/null || fail "program ended early"
        sleep 0.1
    done
done
sleep 1
import -window "$id" "$work/built.png"

xdotool key --window "$id" Escape
press 'Menu item' 'Игра'
press 'Menu item' 'Закончить'
wait_for 'Start screen button "Выход"' 2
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
