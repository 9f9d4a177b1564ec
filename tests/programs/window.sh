#!/usr/bin/env bash
# Starts the real program under a virtual X server, finds its window by its title,
# checks that the client area is 640 x 480, asks the window to close as a desktop
# would (WM_DELETE_WINDOW) and expects the program to end with exit code 0.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

work=$(mktemp -d "$build/window-test.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# The close request: a tiny X client, built here so the test needs no extra tool.
c++ -x c++ -o "$work/close_window" - -lX11 <<'CODE'
#include <X11/Xlib.h>
#include <cstdlib>
int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc < 2)
        return 1;
    Window w = std::strtoul(argv[1], nullptr, 0);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return 0;
}
CODE

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
copy_data_set "$build" "$work"

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
source "$3"
title=$GAME_TITLE
start_game "$program" "$work"

id=""
for _ in $(seq 1 200); do
    id=$(game_window_id)
    [[ -n "$id" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "program ended early"; cat "$work/program.log"; exit 1; }
    sleep 0.1
done
if [[ -z "$id" ]]; then
    echo "no window titled \"$title\""
    xwininfo -root -tree
    kill "$pid"
    exit 1
fi

info=$(xwininfo -id "$id")
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
if [[ "$width" != 640 || "$height" != 480 ]]; then
    echo "client area is ${width} x ${height}, not 640 x 480"
    kill "$pid"
    exit 1
fi

# Close only once start-up is done: a close request during start-up ends the
# program there, which is right but not what this test looks at.
for _ in $(seq 1 200); do
    grep -q "init map mode" "$work/program.log" && break
    sleep 0.1
done
"$work/close_window" "$id"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end after the close request"
    kill "$pid"
    exit 1
fi
set +e
wait "$pid"
rc=$?
set -e
if [[ $rc -ne 0 ]]; then
    echo "exit code $rc after closing"
    cat "$work/program.log"
    exit 1
fi
grep -q "init map mode" "$work/program.log" || { echo "start-up did not finish"; cat "$work/program.log"; exit 1; }
echo "window 640 x 480 found and closed"
INSIDE

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inside.sh" "$program" "$work" "$here/lib/game_under_x.sh"
