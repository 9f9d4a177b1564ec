#!/usr/bin/env bash
# Starts the real program without a display (dummy video and audio drivers) with the
# setting that begins the first lesson once the player's fort is open, and expects the
# lesson's battle to start, the lesson to set itself up at its first step and to show
# that step's tell "A." before any other tell, with no failed invariant; SIGTERM then
# ends the program with exit code 0.
set -euo pipefail
program=$(realpath "$1")
build=$(realpath "$2")

work=$(mktemp -d "$build/tutorial-start-test.XXXXXX")
pid=
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
copy_data_set "$build" "$work"
printf 'tracelevel=29;\nmissionAtStart = "Lesson1"\n' >> "$work/install/d/user.cfg"

cd "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
XDG_RUNTIME_DIR="$work" CI=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    stdbuf -oL -eL "$program" "$work/install" > "$work/program.log" 2>&1 &
pid=$!

wait_for() {
    for _ in $(seq 1 600); do
        grep -aqF "$1" "$work/program.log" && return 0
        kill -0 "$pid" 2>/dev/null || { echo "program ended early"; cat -v "$work/program.log"; exit 1; }
        sleep 0.1
    done
    echo "never traced: $1"
    cat -v "$work/program.log"
    exit 1
}
wait_for 'Launching mission "Lesson1"'
wait_for 'The tutorial Lesson1 (lesson 1) starts its battle on the fort Lesson1.'
wait_for 'The tutorial Lesson1 runs lesson 1 from step A'
wait_for 'The mission Lesson1 shows the tell "A.".'
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=
[[ "$rc" == 0 ]] || { echo "the program ended with $rc"; cat -v "$work/program.log"; exit 1; }

first=$(grep -a 'The mission Lesson1 shows the tell' "$work/program.log" | head -n 1)
if [[ "$first" != 'The mission Lesson1 shows the tell "A.".' ]]; then
    echo "the first tell of the lesson was another: $first"
    exit 1
fi
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    exit 1
fi
echo "the first lesson began its battle and showed the tell of its first step"
