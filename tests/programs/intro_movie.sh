#!/usr/bin/env bash
# Starts the real program under a virtual X server with the data set's intro movie named
# as the intro: the movie shows while the game waits (a screenshot mid-movie is the
# movie's sky, and the fort is not entered yet), then the fort follows. A second start
# ends the movie early with the space key sent to the window.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

work=$(mktemp -d "$build/intro-movie-test.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

[[ -f "$build/d/movies/intro.smk" ]] || { echo "the data set has no intro movie"; exit 1; }

# A key press and release sent to a window, as a keyboard would give them.
c++ -x c++ -o "$work/send_key" - -lX11 <<'CODE'
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <initializer_list>
#include <cstdlib>
int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc < 2)
        return 1;
    Window w = std::strtoul(argv[1], nullptr, 0);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    for (int type : {KeyPress, KeyRelease})
    {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(d, XK_space);
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        XFlush(d);
    }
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
send_key=$4
skip=$5
start_game "$program" "$run"
wait_for() {
    wait_for_log "$run" "$1" && return 0
    echo "never traced: $1"
    stop
    cat "$run/program.log"
    exit 1
}
wait_for "setNewPalette"
id=$(game_window_id)
[[ -n "$id" ]] || { echo "no game window"; stop; exit 1; }
if [[ "$skip" == 1 ]]; then
    sleep 0.3
    "$send_key" "$id"
else
    sleep 1.2
    import -window "$id" "$run/movie.png"
    grep -q "S_FORT_META_INIT" "$run/program.log" && touch "$run/fort-during-movie"
fi
wait_for "S_FORT_META_INIT"
stop
INSIDE

for skip in 0 1; do
    run="$work/run$skip"
    copy_data_set "$build" "$run"
    printf 'tracelevel=31;\nintroMovie = "d\\movies\\intro.smk"\n' >> "$run/install/d/user.cfg"
    xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$run" "$here/lib/game_under_x.sh" \
        "$work/send_key" "$skip"
done

# The movie's palette changes: every frame of its fade in and out when played through.
palettes=$(grep -c "setNewPalette" "$work/run0/program.log" || true)
skipped=$(grep -c "setNewPalette" "$work/run1/program.log" || true)
echo "palette changes: $palettes played through, $skipped when skipped"
[[ ! -e "$work/run0/fort-during-movie" ]] || { echo "the fort ran while the movie played"; exit 1; }
(( palettes >= 12 )) || { echo "the movie did not play through"; exit 1; }
(( skipped < palettes )) || { echo "the space key did not end the movie"; exit 1; }

colours=$(identify -format '%k' "$work/run0/movie.png")
# Share of pixels whose blue exceeds red by an eighth of the range: the movie's sky.
sky=$(convert "$work/run0/movie.png" -colorspace sRGB -fx 'b - r > 0.125 ? 1 : 0' -format '%[fx:mean]' info:)
echo "mid-movie frame: $colours colours, sky share $sky"
(( colours >= 32 )) || { echo "a blank frame mid-movie"; exit 1; }
awk -v s="$sky" 'BEGIN { exit !(s > 0.3) }' || { echo "the frame mid-movie is not the movie's sky"; exit 1; }
