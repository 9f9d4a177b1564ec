#!/usr/bin/env bash
# Starts the real program under a virtual X server: it opens with the title picture,
# which a key ends long before its six seconds are up; in the fort F3 brings up the
# bottom bar with the chat window below the board view and F1 the help panel over it.
# Each screenshot is checked for where it differs from the one before.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" title-screen-test
copy_data_set "$build" "$work"
echo 'tracelevel=31;' >> "$work/install/d/user.cfg"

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
import -window "$id" "$work/title.png"
date +%s.%N > "$work/key.time"
xdotool key --window "$id" space
wait_for S_GAME_INTRO_DONE 30 || { echo "a key did not end the splash"; stop; exit 1; }
date +%s.%N > "$work/ended.time"
wait_for S_FORT_META_INIT 300 || { echo "never reached the fort"; stop; exit 1; }
sleep 1.5
xdotool mousemove --window "$id" 320 200
sleep 0.5
import -window "$id" "$work/fort.png"
xdotool key --window "$id" F3
sleep 0.8
import -window "$id" "$work/bars.png"
xdotool key --window "$id" F1
sleep 0.8
import -window "$id" "$work/help.png"
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
for s in title fort bars help; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done
mkdir -p "$build/testrun/title"
cp "$work"/*.png "$build/testrun/title/"
# The key ended the splash at once, not after its pictures' six seconds.
awk -v k="$(cat "$work/key.time")" -v e="$(cat "$work/ended.time")" \
    'BEGIN { if (e - k > 2.5) { print "the splash ended " e - k " s after the key"; exit 1 } }'

python3 - "$work" "$build/d/pictures/title0.gif" <<'PY'
import subprocess, sys
work, title = sys.argv[1], sys.argv[2]

def load(path):
    out = subprocess.run(["convert", path, "-colorspace", "sRGB", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    pixels = {}
    for line in out.splitlines()[1:]:
        where, _, rest = line.partition(":")
        x, y = (int(v) for v in where.split(","))
        rgb = rest.split("(")[1].split(")")[0].split(",")[:3]
        pixels[x, y] = tuple(int(float(v)) for v in rgb)
    return pixels

def changed(a, b, box):
    l, t, r, bt = box
    return sum(1 for y in range(t, bt) for x in range(l, r) if max(abs(p - q) for p, q in zip(a[x, y], b[x, y])) > 24)

shots = {n: load(f"{work}/{n}.png") for n in ("title", "fort", "bars", "help")}
picture = load(title)
problems = []
if len(shots["title"]) != 640 * 480:
    problems.append("the window is not 640 x 480")
off = changed(shots["title"], picture, (0, 0, 640, 480))
if off > 640 * 480 // 50:
    problems.append(f"the first picture is not the title: {off} pixels differ from title0.gif")
if len(set(shots["title"].values())) < 16:
    problems.append("the title is blank")
# F3: the bottom bar at y 384 and the chat window below it; the board view above stays.
above = changed(shots["fort"], shots["bars"], (0, 0, 640, 380))
bar = changed(shots["fort"], shots["bars"], (0, 384, 640, 389))
if above > 200 or bar < 640 * 5 // 2:
    problems.append(f"F3: {above} pixels changed above the bar, {bar} in the bar's rows")
# F1: the help panel of 450 x 350 centred over the view from y 40; nothing changes beside it.
inside = changed(shots["bars"], shots["help"], (95, 40, 545, 390))
beside = changed(shots["bars"], shots["help"], (0, 0, 90, 380)) + changed(shots["bars"], shots["help"], (550, 0, 640, 380))
if inside < 450 * 350 // 3 or beside > 200:
    problems.append(f"F1: {inside} pixels changed in the panel's place, {beside} beside it")
print(f"title {off} off the picture; bars {bar} in the bar's rows, {above} above; help {inside} inside, {beside} beside")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
