#!/usr/bin/env bash
# Starts the real program under a virtual X server on a new fort, opens its priest's menu
# with the real pointer (P centres the view on the priest, a right click on it opens the
# menu), takes the temple of wind and drops it at the first point near the priest where
# its ghost shows no red frame. The fort's own game server lays it, the priest walks to
# the site and builds it, and at the end it stands on the board as a real piece, drawn
# unlike its provisional copy.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" piece-build-test
copy_data_set "$build" "$work"
echo 'tracelevel=31;' >> "$work/install/d/user.cfg"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
start_game "$program" "$work"
for _ in $(seq 1 300); do
    grep -q "S_FORT_META_INIT" "$work/program.log" && break
    kill -0 "$pid" 2>/dev/null || { echo "program ended early"; cat "$work/program.log"; exit 1; }
    sleep 0.1
done
id=$(game_window_id)
[[ -n "$id" ]] || { echo "no game window"; stop; exit 1; }
shot() { sleep "$2"; import -window "$id" "$work/$1.png"; }
move() { xdotool mousemove --window "$id" "$1" "$2"; }
click() { xdotool click --window "$id" "$1"; }
# Red pixels of the ghost's "may not stand here" frame in a box around a point.
red_at() {
    convert "$work/try.png" -crop 60x60+$(($1 - 30))+$(($2 - 30)) -colorspace sRGB \
        -fx '(r > 0.75 && g < 0.3 && b < 0.3) ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:
}
move 320 240
sleep 2
xdotool key --window "$id" p
sleep 1
# The priest in the middle of the view; its menu, the temple submenu, the temple of wind.
move 312 233
sleep 0.3
click 3
sleep 1.5
shot menu 0
move 350 247
sleep 0.3
click 1
sleep 0.8
move 580 247
sleep 0.3
move 590 248
sleep 0.3
click 1
sleep 0.5
for p in "250 240" "380 240" "320 180" "320 300" "240 170" "400 170" "240 310" "400 310" \
         "180 240" "460 240" "320 120" "320 360" "160 140" "480 140" "160 340" "480 340"; do
    read -r x y <<< "$p"
    move $((x - 2)) $((y - 2))
    sleep 0.15
    move "$x" "$y"
    shot try 0.4
    if (( $(red_at "$x" "$y") < 5 )); then
        echo "$x $y" > "$work/drop.txt"
        break
    fi
done
if [[ -s "$work/drop.txt" ]]; then
    cp "$work/try.png" "$work/carried.png"
    click 1
    move 600 460
    shot dropped 0.6
    for _ in $(seq 1 600); do
        grep -q "built windVortex" "$work/program.log" && break
        sleep 0.1
    done
    shot built 1.0
fi
stop
INSIDE

# On a display larger than the window it keeps its frame, and the view never scrolls
# under the pointer at its edges.
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
mkdir -p "$build/testrun/build"
cp "$work"/*.png "$work"/*.txt "$work/program.log" "$build/testrun/build/" 2>/dev/null || true

fail() { echo "failed: $1"; grep -a -E "lay|built|priest|refus" "$work/program.log" | head -20; exit 1; }
[[ -s "$work/menu.png" ]] || fail "no screenshot of the priest's menu"
[[ -s "$work/drop.txt" ]] || fail "no point near the priest takes the temple"
read -r x y < "$work/drop.txt"
grep -q "laid windVortex at .* for player 1" "$work/program.log" || fail "the fort's game server did not lay the temple"
grep -q "built windVortex at" "$work/program.log" || fail "the temple was never built"
# The provisional and the built temple are drawn apart.
box="60x60+$((x - 30))+$((y - 30))"
for s in dropped built; do convert "$work/$s.png" -crop "$box" +repage "$work/$s-box.png"; done
changed=$(compare -metric AE -fuzz 2% "$work/dropped-box.png" "$work/built-box.png" null: 2>&1 || true)
echo "piece build: temple dropped at $x, $y; $changed pixels changed from its provisional to its built look"
[[ "$changed" =~ ^[0-9]+$ ]] || fail "no comparison ($changed)"
(( changed >= 40 )) || fail "the built temple looks like its provisional copy"
