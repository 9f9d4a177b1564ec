#!/usr/bin/env bash
# Plays the real program under a virtual X server as a player meets it on a fresh
# install, with the real pointer and keys through the real window: the start screen's
# "Кампания" lists the lessons and the mission; the mission, chosen before the player's
# fort exists, makes that fort and shows its objective over it; its button begins the
# mission's battle on the fort, with the view on the player's island; the menu bar's
# game menu leaves the mission, and the start screen shows again; the first lesson then
# goes the same road on its own fort. The player's fort file is the same after both
# battles as before them, and no invariant failed.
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
start_at_start_screen "$program" "$work"

press_traced 'Start screen button' 'Кампания'
press_traced 'Menu item' 'Миссия: Первая буря'
wait_traced 'The mission FirstStorm waits until the player'"'"'s fort MyFort is made.'
wait_traced 'Launching mission "FirstStorm"' 2
# The objective stands over the new fort, which was saved before the mission began.
wait_traced 'Tell button "Вперёд" at'
cp "$work/install/d/MyFort.fort" "$work/fort-before"
press_traced 'Tell button' 'Вперёд'
wait_traced 'The mission FirstStorm starts its battle on the fort MyFort.'
wait_traced S_BATT_RUNNING
wait_traced 'The mission FirstStorm judges 3 criteria; the money is 3000.'
xdotool mousemove --window "$id" 600 460
sleep 2.5
import -window "$id" "$work/battle.png"

# leave ROUND BUTTON: the game menu's leave item, then the box's BUTTON that confirms it;
# the start screen shows for the ROUND+1th time.
leave() {
    xdotool key --window "$id" Escape
    press_traced 'Menu item' 'Игра' "$1"
    press_traced 'Menu item' 'Покинуть Миссию' "$1"
    press_traced 'Tell button' "$2"
    wait_traced 'Start screen button "Выход"' $(($1 + 1))
    sleep 1.5
}
leave 1 'Покинуть'
import -window "$id" "$work/back.png"

# The first lesson from the same list, on its own fort: its first step's tell, then out.
press_traced 'Start screen button' 'Кампания' 2
press_traced 'Menu item' 'Урок 1: мосты и энергия' 2
wait_traced 'The tutorial Lesson1 runs lesson 1 from step A'
wait_traced 'The mission Lesson1 shows the tell "A.".'
press_traced 'Tell button' 'OK'
xdotool mousemove --window "$id" 600 460
sleep 2.5
import -window "$id" "$work/lesson.png"
leave 2 'Прервать'
import -window "$id" "$work/again.png"
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
for s in start battle back lesson again; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done
mkdir -p "$build/testrun/campaign"
cp "$work"/*.png "$build/testrun/campaign/"
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    exit 1
fi
# Each battle's start centred the view on the local player's priest, and never on the
# middle of the board for want of one.
centred=$(grep -ac "The view centres on player 1's priest" "$work/program.log" || true)
if (( centred < 2 )) || grep -aq "The view centres on the board's middle" "$work/program.log"; then
    echo "a battle began without the local player's priest:"
    grep -a "The view centres on" "$work/program.log"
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
start, battle, back, again = (load(f"{work}/{n}.png") for n in ("start", "battle", "back", "again"))

def ground(p, box):
    l, t, r, bt = box
    return sum(1 for y in range(t, bt) for x in range(l, r) if p[x, y][0] - p[x, y][2] > 32)

problems = []
# The view is centred on the player's priest, which stands on the player's island: around
# the screen's middle lies island ground (sand and earth, where the sky is blue and the
# clouds grey), wherever on the island the priest stands. (The lesson's island wears its
# owner's team colour, blue as the sky: its centring is read from the trace above.)
middle = (296, 216, 344, 264)
land = ground(battle, middle)
print(f"mission: island ground {land} around the middle")
if land < 48 * 48 // 6:
    problems.append(f"mission: only {land} of {48 * 48} pixels around the screen's middle are island ground")
for name, shot in (("the mission", back), ("the lesson", again)):
    differ = changed(start, shot, (0, 0, 640, 480))
    print(f"after {name}: {differ} pixels differ from the first start screen")
    if differ > 640 * 480 // 50:
        problems.append(f"after {name}: the start screen differs in {differ} pixels")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
echo "the campaign's mission made the player's fort and, like the first lesson, played its battle and left the fort unchanged"
