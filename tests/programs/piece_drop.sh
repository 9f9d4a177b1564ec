#!/usr/bin/env bash
# Starts the real program under a virtual X server on a new fort whose deck holds the
# teleport stone, takes the stone with the real pointer and drops it on the fort. No
# workshop of the fort delivers it, so the fort's own game server refuses the lay: the
# dark provisional copy the drop showed at once must go again, and the board look as it
# did before the drop. The new fort has its priest, placed on its island at start-up.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" piece-drop-test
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
# The pointer rests away from the drop point while the board is compared.
rest() { move 450 150; }
# Red pixels of the ghost's "may not stand here" frame in a box around a point.
red_at() {
    convert "$work/try.png" -crop 60x60+$(($1 - 30))+$(($2 - 30)) -colorspace sRGB \
        -fx '(r > 0.75 && g < 0.3 && b < 0.3) ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:
}
# Pixels of the box around a point in which a shot differs from the board before the drop.
changed_at() {
    local x=$2 y=$3
    for s in plain "$1"; do
        convert "$work/$s.png" -crop "60x60+$((x - 30))+$((y - 30))" +repage "$work/$s-box.png"
    done
    compare -metric AE -fuzz 2% "$work/plain-box.png" "$work/$1-box.png" null: 2>&1 || true
}
# The fort's view settles before the board is shot for the comparison: a slow start may
# still be drawing it.
settle_view "$id" "$work" || true
# The stone, carried over the middle of the fort, goes down at the first point near the
# middle where its ghost shows no red frame (the new fort's ground differs every time).
# The ghost follows the pointer at the next frame drawn, later on a loaded machine: a
# point is judged once the ghost shows there.
take_deck_piece "$id" "$work" 450 150
for p in "320 240" "260 300" "380 300" "260 190" "380 190" "320 330"; do
    read -r x y <<< "$p"
    move $((x - 2)) $((y - 2))
    sleep 0.2
    move "$x" "$y"
    for _ in $(seq 1 40); do
        shot try 0.25
        n=$(changed_at try "$x" "$y")
        [[ "$n" =~ ^[0-9]+$ ]] && (( n >= 20 )) && break
    done
    if (( $(red_at "$x" "$y") < 5 )); then
        echo "$x $y" > "$work/drop.txt"
        break
    fi
done
xdotool click --window "$id" 1
rest
for _ in $(seq 1 300); do
    grep -q "lay of mog at .* refused" "$work/program.log" && break
    sleep 0.1
done
# The refused copy goes at the next frame drawn: the board is shot until the drop point
# shows what it showed before the drop, at most 20 s.
if [[ -s "$work/drop.txt" ]]; then
    read -r x y < "$work/drop.txt"
    for _ in $(seq 1 40); do
        shot after 0.5
        n=$(changed_at after "$x" "$y")
        [[ "$n" =~ ^[0-9]+$ ]] && (( n < 20 )) && break
    done
else
    shot after 1.0
fi
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
mkdir -p "$build/testrun/drop"
cp "$work"/*.png "$work"/*.txt "$work/program.log" "$build/testrun/drop/" 2>/dev/null || true
for s in plain carried after; do
    [[ -s "$work/$s.png" ]] || { echo "no screenshot $s"; exit 1; }
done

fail() { echo "failed: $1"; grep -E "lay|MxLayPiece|refus" "$work/program.log" | head -20; exit 1; }
grep -q "placePriests: priest [0-9]* at .* is player 1's on island 0" "$work/program.log" || fail "the new fort has no priest"
[[ -s "$work/drop.txt" ]] || fail "no point near the middle of the fort takes the stone"
read -r x y < "$work/drop.txt"
grep -q "writing type=62" "$work/program.log" || fail "the drop sent no lay request"
grep -q "lay of mog at .* refused" "$work/program.log" || fail "the fort's game server did not answer the lay"
# Pixels around the drop point that differ from the board before the drop.
for s in plain after; do convert "$work/$s.png" -crop "60x60+$((x - 30))+$((y - 30))" +repage "$work/$s-drop.png"; done
changed=$(compare -metric AE -fuzz 2% "$work/plain-drop.png" "$work/after-drop.png" null: 2>&1 || true)
echo "piece drop: $changed pixels differ at the drop point ($x, $y) after the refusal"
[[ "$changed" =~ ^[0-9]+$ ]] || fail "no comparison ($changed)"
(( changed < 20 )) || fail "the provisional copy is still on the board"
