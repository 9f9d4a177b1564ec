#!/usr/bin/env bash
# Plays the real program under a virtual X server as a player meets it on a fresh
# install, with the real pointer and keys through the real window: the start screen's
# "Кампания" lists the lessons and the mission; the mission, chosen before the player's
# fort exists, makes that fort and shows its objective over it; its button begins the
# mission's battle on the fort, with the view on the player's island; the menu bar's
# game menu leaves the mission, and the start screen shows again. The player's fort file
# is the same after the battle as before it, and no invariant failed.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" campaign-play-test
copy_data_set "$build" "$work" start-screen
# The greeting was given before; the pointer never scrolls the view from the edges.
printf 'tracelevel=31;\nWelcomeGiven = 1\ntellTips = 0\nedgeScroll = 0\n' >> "$work/install/d/user.cfg"
[[ ! -e "$work/install/d/MyFort.fort" ]] || { echo "the data set already holds the player's fort"; exit 1; }

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
export LC_ALL=C
start_game "$program" "$work"
fail() { echo "$1"; stop; cat -v "$work/program.log"; exit 1; }
# wait_for TEXT [COUNT]: until the log holds the line TEXT (UTF-8 here, the program's code
# page there) COUNT times (1).
wait_for() {
    local text count
    text=$(printf '%s' "$1" | iconv -f UTF-8 -t CP1251)
    count=${2:-1}
    for _ in $(seq 1 300); do
        (( $(grep -acF -- "$text" "$work/program.log" || true) >= count )) && return 0
        kill -0 "$pid" 2>/dev/null || fail "program ended early"
        sleep 0.1
    done
    fail "never traced ($count times): $1"
}
# press WHAT LABEL: waits for the traced place of the start screen button, tell button
# or menu item with that label and clicks its middle (a box traces its list once more
# when it has moved into place, so the last line counts).
press() {
    wait_for "$1 \"$2\" at"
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

press 'Start screen button' 'Кампания'
press 'Menu item' 'Миссия: Первая буря'
wait_for 'The mission FirstStorm waits until the player'"'"'s fort MyFort is made.'
wait_for 'Launching mission "FirstStorm"' 2
press 'Tell button' 'Вперёд'
# The objective stood over the new fort, which was saved before the mission began.
cp "$work/install/d/MyFort.fort" "$work/fort-before"
wait_for 'The mission FirstStorm starts its battle on the fort MyFort.'
wait_for S_BATT_RUNNING
wait_for 'The mission FirstStorm judges 3 criteria; the money is 3000.'
xdotool mousemove --window "$id" 600 460
sleep 2.5
import -window "$id" "$work/battle.png"

xdotool key --window "$id" Escape
press 'Menu item' 'Игра'
press 'Menu item' 'Покинуть Миссию'
press 'Tell button' 'Покинуть'
wait_for 'Start screen button "Выход"' 2
sleep 1.5
import -window "$id" "$work/back.png"
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
for s in start battle back; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done
mkdir -p "$build/testrun/campaign"
cp "$work"/*.png "$build/testrun/campaign/"
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    exit 1
fi
if ! cmp -s "$work/fort-before" "$work/install/d/MyFort.fort"; then
    echo "the battle changed the player's fort file"
    exit 1
fi

PYTHONPATH="$here/lib" python3 - "$work" <<'PY'
import sys
from shots import changed, load
work = sys.argv[1]
start, battle, back = (load(f"{work}/{n}.png") for n in ("start", "battle", "back"))

def ground(p, box):
    l, t, r, bt = box
    return sum(1 for y in range(t, bt) for x in range(l, r) if p[x, y][0] - p[x, y][2] > 32)

problems = []
# The view is centred on the player's priest, which stands on the player's island: around
# the screen's middle lies island ground (sand and earth, where the sky is blue and the
# clouds grey), wherever on the island the priest stands.
middle = (296, 216, 344, 264)
land = ground(battle, middle)
if land < 48 * 48 // 6:
    problems.append(f"battle: only {land} of {48 * 48} pixels around the screen's middle are island ground")
again = changed(start, back, (0, 0, 640, 480))
if again > 640 * 480 // 50:
    problems.append(f"back on the start screen: {again} pixels differ from the first start screen")
print(f"battle: island ground {land} around the middle; back on the start screen: {again} pixels differ")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
echo "the campaign's mission made the player's fort, played its battle and left it unchanged"
