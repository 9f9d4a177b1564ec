#!/usr/bin/env bash
# Starts the real program under a virtual X server on a fresh copy of the data set, waits
# until start-up has entered the fort screen, takes a screenshot of the window and checks
# that it shows the player's fort: many colours, and a good share of island ground (warm
# pixels, red above blue) that the blue and white sky alone never has.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

# A copy of the data set, so that the fort and options written at start-up stay out of
# the build tree; the state names are traced from level 31 on.
here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
make_work "$build" fort-screen-test
copy_data_set "$build" "$work"
echo 'tracelevel=31;' >> "$work/install/d/user.cfg"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
title=$GAME_TITLE
start_game "$program" "$work"

if ! wait_for_log "$work" "S_FORT_META_INIT"; then
    echo "start-up never entered the player's fort"
    stop
    cat "$work/program.log"
    exit 1
fi
id=$(game_window_id)
if [[ -z "$id" ]]; then
    echo "no window titled \"$title\""
    stop
    exit 1
fi
# Some frames for the fort to be drawn and presented.
sleep 1
import -window "$id" "$work/fort.png"
stop
INSIDE

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"

[[ -s "$work/fort.png" ]] || { echo "no screenshot"; exit 1; }
size=$(identify -format '%w x %h' "$work/fort.png")
colours=$(identify -format '%k' "$work/fort.png")
# Share of pixels whose red exceeds blue by an eighth of the range: island ground.
ground=$(convert "$work/fort.png" -colorspace sRGB -fx 'r - b > 0.125 ? 1 : 0' -format '%[fx:mean]' info:)
echo "fort screen $size, $colours colours, island ground share $ground"
if [[ "$size" != "640 x 480" ]]; then
    echo "the screenshot is not the 640 x 480 window"
    exit 1
fi
if (( colours < 16 )); then
    echo "a blank frame: only $colours colours"
    exit 1
fi
if ! awk -v g="$ground" 'BEGIN { exit !(g > 0.05 && g < 0.95) }'; then
    echo "no island in the frame (ground share $ground)"
    exit 1
fi
