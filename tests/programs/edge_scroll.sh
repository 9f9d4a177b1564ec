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

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
run=$2
source "$3"
warp=$4
start_game "$program" "$run"
wait_for_log "$run" "S_FORT_META_INIT" || true
id=$(game_window_id)
[[ -n "$id" ]] || { echo "no game window"; stop; exit 1; }
x0=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
y0=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')
"$warp" $((x0 + 320)) $((y0 + 240))
sleep 1
import -window "$id" "$run/before.png"
"$warp" $((x0 + 639)) $((y0 + 240))
sleep 1.5
import -window "$id" "$run/after.png"
"$warp" $((x0 + 320)) $((y0 + 240))
stop
INSIDE

# The mean x of the island ground (red above blue) in a screenshot; -1 when none shows.
ground_x() {
    python3 - "$1" <<'PY'
import subprocess, sys
out = subprocess.run(["convert", sys.argv[1], "-colorspace", "sRGB", "-depth", "8", "txt:-"],
                     capture_output=True, text=True, check=True).stdout
total = count = 0
for line in out.splitlines()[1:]:
    coords, _, rest = line.partition(":")
    rgb = rest.split("(")[1].split(")")[0].split(",")[:3]
    r, g, b = (float(v) for v in rgb)
    if r - b > 32:
        total += int(coords.split(",")[0])
        count += 1
print(total / count if count else -1)
PY
}

for screen in 640x480 1024x768; do
    run="$work/$screen"
    mkdir -p "$run"
    copy_data_set "$build" "$run"
    echo 'tracelevel=31;' >> "$run/install/d/user.cfg"
    xvfb-run -a -s "-screen 0 ${screen}x24" bash "$work/inside.sh" "$program" "$run" \
        "$here/lib/game_under_x.sh" "$work/warp_pointer"
    before=$(ground_x "$run/before.png")
    after=$(ground_x "$run/after.png")
    echo "$screen: island ground at x $before before, $after after the pointer went to the edge"
    if [[ "$screen" == 640x480 ]]; then
        # Moved left, or out of the view altogether.
        awk -v a="$before" -v b="$after" 'BEGIN { exit !(a > 0 && b < a - 40) }' ||
            { echo "a window without a frame did not scroll at the edge"; exit 1; }
    else
        awk -v a="$before" -v b="$after" 'BEGIN { d = a - b; exit !(a > 0 && d < 5 && d > -5) }' ||
            { echo "a framed window scrolled at the edge"; exit 1; }
    fi
done
