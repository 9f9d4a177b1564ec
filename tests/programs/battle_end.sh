#!/usr/bin/env bash
# A network battle played to its end in the real window under a virtual X server. The
# player goes from the start screen ("Сетевая", then "Соедени!") through the scripted
# root server of the tests to a battle that a battle peer hosts over TCP. The host takes
# its own priest to the player's dais and runs the ritual; the player closes the tell of
# the won technology with a click, the program ends the battle by its own check and
# shows the technology's picture, and a click on it leads on to the fort. After a
# restart the fort still holds the technology (the squid dump of Ctrl-Shift-F7 lists
# it). With BATTLE_END_WAY=lost (battle_lost.sh) the host's dais takes the player's
# priest instead: the player closes the tell of its priest's death, the defeat picture
# shows the tell "BattleOver2", and the fort holds no technology of the host's.
set -euo pipefail
way=${BATTLE_END_WAY:-won}
program=$(realpath "$1")
build=$(realpath "$2")
peer="$build/tests/battle_peer"
here=$(dirname "$(realpath "$0")")
source "$here/lib/game_under_x.sh"
[[ -x "$peer" ]] || { echo "no battle peer in $build/tests"; exit 1; }
make_work "$build" "battle-$way-test"
copy_data_set "$build" "$work" start-screen

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
game_port=$(free_port)
root_port=$(free_port)
udp_port=$(free_port)
# The player's subscriber id is the one the battle host's client list gives player 2.
cat >> "$work/install/d/user.cfg" <<CFG
tracelevel=31;
WelcomeGiven = 1
tellTips = 0
curServer = -1
useIPAsLanProtocol = 1
rootServerBroadcastPort = $udp_port
lanBroadcastAddress = "127.255.255.255"
gameServerPort = $game_port
registeredSubId = "1002"
CFG

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1 work=$2 peer=$3 here=$4 game_port=$5 root_port=$6 udp_port=$7 way=$8
source "$here/lib/game_under_x.sh"
export LC_ALL=C

# The battle's host: its own player 1, player 2's seat for the program.
mkdir -p "$work/peer"
cp -r "$work/install/d" "$work/peer/d"
mkfifo "$work/peer.in"
exec 3<>"$work/peer.in"
HOME="$work/peer" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$peer" battlehost "$work/peer" "$game_port" 2 1 1 <&3 > "$work/peer.log" 2> "$work/peer.err" &
peer_pid=$!
python3 "$here/../support/root_server.py" "$root_port" "$udp_port" "$work/root.log" 127.0.0.1 \
    --sub-id 1002 --seconds 100 > /dev/null 2>&1 &
root_pid=$!
cleanup() { kill "$peer_pid" "$root_pid" 2>/dev/null || true; }
trap cleanup EXIT

say() { echo "$1" >&3; }
# peer_wait PATTERN [TENTHS]: the peer's report line, once it came.
peer_wait() {
    for _ in $(seq 1 "${2:-300}"); do
        grep -a "$1" "$work/peer.log" | tail -n 1 | grep . && return 0
        sleep 0.1
    done
    echo "the peer never said: $1"
    return 1
}
# click_until X Y TEST: clicks at (X, Y) until the command TEST holds, a few seconds
# after each click, at most five times (the window may still be settling).
click_until() {
    for _ in 1 2 3 4 5; do
        xdotool mousemove --window "$id" "$1" "$2"
        sleep 0.3
        xdotool click 1
        for _ in $(seq 1 30); do
            eval "$3" && return 0
            sleep 0.1
        done
    done
    return 1
}
after_battle() { sed -n '/S_BATT_RUNNING/,$p' "$work/program.log" | grep -ac S_FORT_META_INIT || true; }
fail() { echo "$1"; stop; cat "$work/program.log" | tail -n 60; tail -n 40 "$work/peer.log"; exit 1; }
peer_wait "REPLY 1 1" > /dev/null || fail "the host did not start"

start_game "$program" "$work"
wait_for_log "$work" 'Start screen button' 300 || fail "no start screen"
sleep 1
id=$(game_window_id)
[[ -n "$id" ]] || fail "no game window"
label=$(printf 'Сетевая' | iconv -f UTF-8 -t CP1251)
read -r x y < <(grep -a "Start screen button \"$label\"" "$work/program.log" | tail -n 1 |
    sed -E 's/.* at ([0-9]+), ([0-9]+), ([0-9]+) x ([0-9]+).*/\1 \2 \3 \4/' | awk '{print $1 + int($3 / 2), $2 + int($4 / 2)}')
xdotool mousemove --window "$id" "$x" "$y"
sleep 0.3
xdotool click 1
wait_for_log "$work" S_FORT_META_INIT 300 || fail "no fort"
sleep 2
import -window "$id" "$work/settings.png"
# "Соедени!" under the network settings, centred 10 pixels above the panel's bottom.
click_until 286 292 'grep -aq S_META_INIT "$work/program.log"' || fail "no lobby"
wait_for_log "$work" S_BATT_RUNNING 450 || fail "the lobby did not lead to the battle"
say ends
for _ in $(seq 1 300); do
    say waiting
    sleep 0.2
    [[ $(grep -a "^WAITING" "$work/peer.log" | tail -n 1) == "WAITING 0" ]] && break
done
sleep 1
import -window "$id" "$work/battle.png"
for _ in $(seq 1 50); do [[ -e "$work/install/d/!state.dat" ]] && break; sleep 0.1; done
[[ -e "$work/install/d/!state.dat" ]] || fail "the battle keeps no crash-recovery file"

# The host builds a dais for the player, lays its own priest on it, takes the player's
# order for a technology as the player's packet and runs the ritual at once; or, when
# the player loses, the other way round with the host's own order.
if [[ $way == won ]]; then owner=2 victim=1; else owner=1 victim=2; fi
say "workshop $owner dais"
dais=$(peer_wait "^WORKSHOP" | awk '{print $2}')
[[ "$dais" != 0 ]] || fail "no dais"
for _ in $(seq 1 100); do
    say "dais $dais"
    sleep 0.1
    grep -aq "^DAIS $dais stage 0 level 1" "$work/peer.log" && break
done
say "capture $dais $victim"
peer_wait "^CAPTURED $dais" > /dev/null || fail "no capture"
if [[ $way == won ]]; then say "recv107 2 $dais windArcher"; else say "send107 $dais windArcher"; fi
say "quickbuild 1"
say "ritual $dais"
peer_wait "^RITUAL" > /dev/null || fail "no ritual"
for _ in $(seq 1 400); do
    say "dais $dais"
    sleep 0.1
    grep -aq "^DAIS $dais gone" "$work/peer.log" && break
done
grep -aq "^DAIS $dais gone" "$work/peer.log" || fail "the ritual did not end"
say dismiss
sleep 1.5
import -window "$id" "$work/tell.png"
# The tell of the won technology (or of the priest's death) waits for its button; the
# battle ends once it closed.
(( $(after_battle) == 0 )) || fail "the battle ended under an open tell"
if [[ $way == won ]]; then ok_y=281; else ok_y=267; fi
click_until 362 $ok_y '(( $(after_battle) >= 1 ))' || fail "the battle did not end"
sleep 2
import -window "$id" "$work/end.png"
# The host, alone now, ends the battle too.
peer_wait "^OUTCOME" 300 > "$work/host_outcome.txt" || fail "the host did not end"
# A click on the technology's picture, or the button of the result's tell over the
# defeat picture, leads on to the fort and its network settings.
if [[ $way == won ]]; then x=320 y=400; else x=318 y=290; fi
click_until $x $y '(( $(after_battle) >= 2 ))' || fail "the end of the battle did not lead on to the fort"
sleep 1.5
import -window "$id" "$work/fort.png"
stop
# The crash-recovery file of the battle goes with the battle's end: no reconnection is
# offered at the next start.
[[ ! -e "$work/install/d/!state.dat" ]] || fail "the crash-recovery file outlived the battle"

# The program again on the same directory, its fort opened at once: Ctrl-Shift-F7
# dumps every squid with its contents.
echo 'openFortWithoutTell = 1' >> "$work/install/d/user.cfg"
mv "$work/program.log" "$work/first.log"
start_game "$program" "$work"
wait_for_log "$work" S_FORT_META_INIT 300 || fail "no fort after the restart"
sleep 2
id=$(game_window_id)
import -window "$id" "$work/restart.png"
rm -f "$work/install/d/squids.txt"
xdotool key --window "$id" ctrl+shift+F7
for _ in $(seq 1 50); do [[ -s "$work/install/d/squids.txt" ]] && break; sleep 0.1; done
stop
INSIDE

xvfb-run -a -s "-screen 0 640x480x24" bash "$work/inside.sh" "$program" "$work" "$peer" "$here" \
    "$game_port" "$root_port" "$udp_port" "$way"
mkdir -p "$build/testrun/battle_$way"
[[ -f "$work/first.log" ]] && cat "$work/first.log" "$work/program.log" > "$work/both.log" && mv "$work/both.log" "$work/program.log"
cp "$work"/*.png "$work"/*.log "$work/install/d/squids.txt" "$build/testrun/battle_$way/" 2>/dev/null || true
if [[ $way == won ]]; then host_outcome=2 picture=windArcher; else host_outcome=1 picture=defeat; fi
[[ "$(cat "$work/host_outcome.txt")" == "OUTCOME $host_outcome" ]] ||
    { echo "the host's outcome: $(cat "$work/host_outcome.txt")"; exit 1; }
[[ -s "$work/install/d/squids.txt" ]] || { echo "no squid dump after the restart"; exit 1; }
if grep -aq "windArcher" "$work/install/d/squids.txt"; then held=won; else held=lost; fi
[[ $held == "$way" ]] || { echo "after the restart the fort's technology is not what the battle left"; exit 1; }
if grep -aq "MxAssertion" "$work/program.log"; then
    echo "a failed invariant:"
    grep -a -A2 "MxAssertion" "$work/program.log"
    exit 1
fi

# Pixels unlike the picture of the battle's end, of the 307200 of the window.
unlike() { compare -metric AE -fuzz 10% "$work/$1.png" "$build/d/pictures/$picture.gif" null: 2>&1 || true; }
problems=()
if [[ $way == won ]]; then
    (( $(unlike end) < 6000 )) || problems+=("the end of the battle does not show the won technology's picture")
else
    # The tell "BattleOver2" stands over the defeat picture: its box differs.
    (( $(unlike end) > 6000 && $(unlike end) < 50000 )) ||
        problems+=("the end of the battle does not show its tell over the defeat picture")
fi
(( $(unlike fort) > 75000 )) || problems+=("the click on the picture did not lead on to the fort")
(( $(unlike battle) > 75000 )) || problems+=("the battle looked like the picture already")
if (( ${#problems[@]} )); then
    printf '%s\n' "${problems[@]}"
    exit 1
fi
echo "the battle's end showed its picture, then the fort, which kept what the battle left"
