# Helpers of the tests that run the real program on a display: sourced, not run.

# The title at start-up; in the fort the title names the fort ("Cirrovex - MyFort").
GAME_TITLE="Quorvantis and Halvorn Entertainment Present: Cirrovex"
GAME_TITLE_PATTERN='"(Quorvantis and Halvorn Entertainment Present: )?Cirrovex( - [^"]*)?"'

# make_work BUILD NAME: sets work to a new directory NAME.XXXXXX under BUILD, removed
# when the script ends.
make_work() {
    work=$(mktemp -d "$1/$2.XXXXXX")
    trap 'rm -rf "$work"' EXIT
}

# copy_data_set BUILD WORK [start-screen]: the program runs on a copy of the build's
# data set in WORK/install, so that what it writes there (saved options, forts, font
# caches) stays out of the build tree. Unless the third argument is "start-screen",
# the blank screen opens the player's fort at once (the developer setting
# openFortWithoutTell), for the tests of what the fort shows.
copy_data_set() {
    mkdir -p "$2/install"
    [[ -d "$1/d" ]] && cp -r "$1/d" "$2/install/d"
    if [[ "${3:-}" != "start-screen" ]]; then
        mkdir -p "$2/install/d"
        echo 'openFortWithoutTell = 1' >> "$2/install/d/user.cfg"
    fi
    return 0
}

# start_game PROGRAM WORK: starts the program on WORK/install with a lock of its own,
# its output line by line in WORK/program.log; sets pid.
start_game() {
    cd "$2"
    unset SDL_VIDEODRIVER
    # Line-buffered output through stdbuf's preloaded library; a sanitizer build would
    # refuse to start behind it without this.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
    XDG_RUNTIME_DIR="$2" CI=1 SDL_AUDIODRIVER=dummy stdbuf -oL -eL "$1" "$2/install" > "$2/program.log" 2>&1 &
    pid=$!
}

# game_window_id: the id of the game's window (by GAME_TITLE_PATTERN), or nothing.
game_window_id() {
    xwininfo -root -tree | grep -E "$GAME_TITLE_PATTERN" | awk '{print $1}' | head -n 1 || true
}

# stop: ends the program that start_game started and waits for it.
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# settle_view ID WORK: waits until two shots of the window half a second apart differ in
# fewer than 20 pixels of its middle, where the fort's view shows after start-up; at
# most 30 s (answers 1 then).
settle_view() {
    local id=$1 work=$2 n
    import -window "$id" -crop 240x240+200+120 +repage "$work/settle-a.png"
    for _ in $(seq 1 60); do
        sleep 0.5
        import -window "$id" -crop 240x240+200+120 +repage "$work/settle-b.png"
        n=$(compare -metric AE -fuzz 2% "$work/settle-a.png" "$work/settle-b.png" null: 2>&1 || true)
        [[ "$n" =~ ^[0-9]+$ ]] && (( n < 20 )) && return 0
        mv "$work/settle-b.png" "$work/settle-a.png"
    done
    return 1
}

# take_deck_piece ID WORK X Y: takes the piece of the first cell of the money gump's deck
# grid (below the money strip and the two rows of bridges) with the pointer and carries
# it over the fort to (320, 240). Before each attempt the fort is shot as WORK/plain.png
# with the pointer resting at (X, Y); the carried piece is shot as WORK/carried.png. The
# fort and its money gump may still be settling (a slow build takes longer): an attempt
# whose price label does not show at the pointer is put back and made again, at most 8.
take_deck_piece() {
    local id=$1 work=$2 x=$3 y=$4 yellow
    for _ in $(seq 1 8); do
        xdotool mousemove --window "$id" "$x" "$y"
        sleep 1.2
        import -window "$id" "$work/plain.png"
        xdotool mousemove --window "$id" 20 94
        sleep 0.3
        xdotool click --window "$id" 1
        sleep 0.3
        xdotool mousemove --window "$id" 300 230
        sleep 0.2
        xdotool mousemove --window "$id" 320 240
        sleep 0.8
        import -window "$id" "$work/carried.png"
        # The price label's yellow pixels around the pointer.
        yellow=$(convert "$work/carried.png" -crop 80x70+280+205 -colorspace sRGB \
            -fx '(r > 0.9 && g > 0.9 && b < 0.24) ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:)
        (( yellow >= 10 )) && return 0
        xdotool key --window "$id" Escape
    done
    return 0
}

# wait_for_log WORK PATTERN [TENTHS]: waits up to TENTHS tenths of a second (300) for
# PATTERN in WORK/program.log; ends the script, with the log, when the program started
# by start_game ends first. Answers 1 when the time runs out.
wait_for_log() {
    for _ in $(seq 1 "${3:-300}"); do
        grep -aq "$2" "$1/program.log" && return 0
        kill -0 "$pid" 2>/dev/null || { echo "program ended early"; cat "$1/program.log"; exit 1; }
        sleep 0.1
    done
    return 1
}

# The helpers below read the trace lines of level 31 that place the start screen's
# buttons, the tells' buttons and the menus' items ("Menu item "Игра" at 4, 2, 40 x 16").
# They use work, pid (start_game) and id (the game window), and end the script with
# traced_fail when the program ends early or a line never comes.

# traced_fail MESSAGE: ends the program, shows its log and ends the script.
traced_fail() {
    echo "$1"
    stop
    cat -v "$work/program.log"
    exit 1
}

# wait_traced TEXT [COUNT [TENTHS]]: until the log holds the line TEXT (UTF-8 here, the
# program's code page there) COUNT times (1), for at most TENTHS tenths of a second (300).
wait_traced() {
    local text count
    text=$(printf '%s' "$1" | iconv -f UTF-8 -t CP1251)
    count=${2:-1}
    for _ in $(seq 1 "${3:-300}"); do
        (( $(grep -acF -- "$text" "$work/program.log" || true) >= count )) && return 0
        kill -0 "$pid" 2>/dev/null || traced_fail "program ended early"
        sleep 0.1
    done
    traced_fail "never traced ($count times): $1"
}

# press_traced WHAT LABEL [COUNT]: waits for the COUNTth traced place (1) of the start
# screen button, tell button or menu item with that label and clicks its middle (a box
# traces its list once more when it has moved into place, so the last line counts).
press_traced() {
    wait_traced "$1 \"$2\" at" "${3:-1}"
    sleep 0.5
    local text x y
    text=$(printf '%s "%s" at' "$1" "$2" | iconv -f UTF-8 -t CP1251)
    read -r x y < <(grep -aF -- "$text" "$work/program.log" | tail -n 1 |
        sed -E 's/.* at (-?[0-9]+), (-?[0-9]+), ([0-9]+) x ([0-9]+).*/\1 \2 \3 \4/' |
        awk '{print $1 + int($3 / 2), $2 + int($4 / 2)}')
    xdotool mousemove --window "$id" "$x" "$y"
    sleep 0.3
    xdotool click 1
}

# start_at_start_screen PROGRAM WORK: starts the program (start_game), finds its window
# (sets id), ends the title pictures with a key and waits until the start screen's
# buttons stand; the screen is shot as WORK/start.png.
start_at_start_screen() {
    export LC_ALL=C
    start_game "$1" "$2"
    wait_traced S_GAME_STARTUP
    sleep 1
    id=$(game_window_id)
    [[ -n "$id" ]] || traced_fail "no game window"
    xdotool key --window "$id" space
    wait_traced 'Start screen button "Выход"'
    sleep 1.5
    import -window "$id" "$2/start.png"
}
