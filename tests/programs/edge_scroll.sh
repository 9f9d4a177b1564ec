#!/usr/bin/env bash
# Starts the real program under a virtual X server and moves the pointer to the right
# edge of its window: the view scrolls (the island moves left) only when the window has
# no frame. On a 640 x 480 display the window covers it without a frame; on a larger
# one it keeps its frame and the view stays.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

work=$(mktemp -d "$build/edge-scroll-test.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# Moves the pointer to a point of the root window, as a user's hand would.
c++ -x c++ -o "$work/warp_pointer" - -lX11 <<'CODE'
#include <X11/Xlib.h>
#include <cstdlib>
int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc < 3)
        return 1;
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, std::atoi(argv[1]), std::atoi(argv[2]));
    XFlush(d);
    XCloseDisplay(d);
    return 0;
}
CODE

# The mean x of the island ground (red above blue) in a screenshot; -1 when none shows.
cat > "$work/ground_x.py" <<'PY'
import subprocess, sys
ppm = subprocess.run(["convert", sys.argv[1], "-colorspace", "sRGB", "-depth", "8", "ppm:-"],
                     capture_output=True, check=True).stdout
magic, size, depth, pixels = ppm.split(b"\n", 3)
width = int(size.split()[0])
total = count = 0
for i, (r, b) in enumerate(zip(pixels[0::3], pixels[2::3])):
    if r - b > 32:
        total += i % width
        count += 1
print(total / count if count else -1)
PY

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"

# inside.sh PROGRAM RUN HELPERS WORK EXPECT [SECONDS]: EXPECT "scroll" waits until the
# ground moved left by more than 40 pixels (at most 30 s) and writes how long that took
# to RUN/took.txt; "stay" shoots the view SECONDS after the pointer reached the edge.
cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
run=$2
source "$3"
work=$4
expect=$5
ground_x() { python3 "$work/ground_x.py" "$1"; }
start_game "$program" "$run"
wait_for_log "$run" "S_FORT_META_INIT" || true
id=$(game_window_id)
[[ -n "$id" ]] || { echo "no game window"; stop; exit 1; }
x0=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
y0=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
"$work/warp_pointer" $((x0 + 320)) $((y0 + 240))
# The view first settles where the fort places it (a slow start may still be drawing
# it): two shots half a second apart show the ground at the same place, at most 30 s.
last=-1
for _ in $(seq 1 60); do
    sleep 0.5
    import -window "$id" "$run/before.png"
    now=$(ground_x "$run/before.png")
    awk -v a="$last" -v b="$now" 'BEGIN { d = a - b; exit !(a > 0 && b > 0 && d < 1 && d > -1) }' && break
    last=$now
done
"$work/warp_pointer" $((x0 + 639)) $((y0 + 240))
start=$(date +%s.%N)
if [[ "$expect" == scroll ]]; then
    # A few pixels each frame: a loaded machine draws fewer frames a second.
    for _ in $(seq 1 120); do
        sleep 0.25
        import -window "$id" "$run/after.png"
        awk -v a="$now" -v b="$(ground_x "$run/after.png")" 'BEGIN { exit !(b < a - 40) }' && break
    done
    echo "$(date +%s.%N) $start" | awk '{ print $1 - $2 }' > "$run/took.txt"
else
    sleep "$6"
    import -window "$id" "$run/after.png"
fi
"$work/warp_pointer" $((x0 + 320)) $((y0 + 240))
stop
INSIDE

# The framed window waits twice as long as the frameless one took to scroll (at least
# 1.5 s): time enough to have scrolled had it been going to.
took=0
for screen in 640x480 1024x768; do
    run="$work/$screen"
    mkdir -p "$run"
    copy_data_set "$build" "$run"
    echo 'tracelevel=31;' >> "$run/install/d/user.cfg"
    if [[ "$screen" == 640x480 ]]; then expect=scroll; else expect=stay; fi
    wait=$(awk -v t="$took" 'BEGIN { w = 2 * t; print (w > 1.5 ? w : 1.5) }')
    xvfb-run -a -s "-screen 0 ${screen}x24" bash "$work/inside.sh" "$program" "$run" \
        "$here/lib/game_under_x.sh" "$work" "$expect" "$wait"
    before=$(python3 "$work/ground_x.py" "$run/before.png")
    after=$(python3 "$work/ground_x.py" "$run/after.png")
    echo "$screen: island ground at x $before before, $after after the pointer went to the edge"
    if [[ "$screen" == 640x480 ]]; then
        took=$(cat "$run/took.txt")
        # Moved left, or out of the view altogether.
        awk -v a="$before" -v b="$after" 'BEGIN { exit !(a > 0 && b < a - 40) }' ||
            { echo "a window without a frame did not scroll at the edge"; exit 1; }
    else
        awk -v a="$before" -v b="$after" 'BEGIN { d = a - b; exit !(a > 0 && d < 5 && d > -5) }' ||
            { echo "a framed window scrolled at the edge"; exit 1; }
    fi
done
