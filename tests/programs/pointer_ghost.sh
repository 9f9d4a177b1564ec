#!/usr/bin/env bash
# Starts the real program under a virtual X server with a fort whose deck holds the
# teleport stone, presses on the stone's cell of the money gump and moves the real
# pointer over the fort: the piece's ghost and its price are drawn at the pointer and
# follow it, and Escape takes them away again.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" pointer-ghost-test
copy_data_set "$build" "$work"
printf 'tracelevel=31;\ngetTeleportTechFree = 1;\n' >> "$work/install/d/user.cfg"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
start_game "$program" "$work"
wait_for_log "$work" "S_FORT_META_INIT" || true
id=$(game_window_id)
[[ -n "$id" ]] || { echo "no game window"; stop; exit 1; }
shot() { sleep "$2"; import -window "$id" "$work/$1.png"; }
move() { xdotool mousemove --window "$id" "$1" "$2"; }
take_deck_piece "$id" "$work" 320 240
move 420 300
shot moved 0.8
xdotool key --window "$id" Escape
shot back 0.8
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
for s in plain carried moved back; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done
# Kept beside the other test pictures, to look at.
mkdir -p "$build/testrun/pointer"
cp "$work"/*.png "$build/testrun/pointer/"

# Pixels that differ from the plain fort in a box of 80 x 70 around a point, and the
# price label's yellow pixels there.
python3 - "$work" <<'PY'
import subprocess, sys
work = sys.argv[1]

def load(name):
    out = subprocess.run(["convert", f"{work}/{name}.png", "-colorspace", "sRGB", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    px = {}
    for line in out.splitlines()[1:]:
        coords, _, rest = line.partition(":")
        x, y = (int(v) for v in coords.split(","))
        px[x, y] = tuple(int(float(v)) for v in rest.split("(")[1].split(")")[0].split(",")[:3])
    return px

plain, carried, moved, back = (load(n) for n in ("plain", "carried", "moved", "back"))

def box(cx, cy):
    return [(x, y) for x in range(cx - 40, cx + 40) for y in range(cy - 35, cy + 35)]

def changed(a, b, cx, cy):
    return sum(1 for p in box(cx, cy) if a[p] != b[p])

def yellow(a, cx, cy):
    return sum(1 for p in box(cx, cy) if a[p][0] > 230 and a[p][1] > 230 and a[p][2] < 60)

checks = [
    ("the ghost is drawn at the pointer", changed(plain, carried, 320, 240) >= 60),
    ("with its price under it", yellow(carried, 320, 240) >= 10 and yellow(plain, 320, 240) == 0),
    ("and nowhere else", changed(plain, carried, 420, 300) == 0),
    ("it follows the pointer", changed(plain, moved, 420, 300) >= 60 and yellow(moved, 420, 300) >= 10),
    ("and leaves its old place", changed(plain, moved, 320, 240) == 0),
    ("Escape takes it away", changed(plain, back, 420, 300) == 0),
]
print("pointer ghost: changed %d at the pointer, %d yellow; %d after the move" % (
    changed(plain, carried, 320, 240), yellow(carried, 320, 240), changed(plain, moved, 420, 300)))
failed = [text for text, ok in checks if not ok]
for text in failed:
    print("failed:", text)
sys.exit(1 if failed else 0)
PY
