#!/usr/bin/env bash
# Installs the build into a scratch prefix, makes the install read-only and starts the
# program through its link in bin from another directory, as a user who cannot write
# the install: it must find the installed data directory by itself and keep what it
# writes in that user's data directory.
set -euo pipefail
build=$(realpath "$2")

work=$(mktemp -d "$build/install-test.XXXXXX")
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/cirrovex lib/cirrovex/cirrovex lib/cirrovex/d/setup.cfg lib/cirrovex/d/pointers.shp \
         lib/cirrovex/d/clouds.gif lib/cirrovex/d/sound/explosion.wav lib/cirrovex/d/music/sun22.mus \
         share/applications/cirrovex.desktop share/icons/hicolor/64x64/apps/cirrovex.png; do
    [ -e "$work/prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
grep -q '^Exec=cirrovex$' "$work/prefix/share/applications/cirrovex.desktop"
grep -q '^perUserData = 1$' "$work/prefix/lib/cirrovex/d/setup.cfg" || { echo "installed setup.cfg asks for no per-user data"; exit 1; }

# Nobody may write the install. Root writes anywhere, so the program then runs as the
# unprivileged user nobody; anyone else already cannot write what they made read-only.
chmod -R a-w "$work/prefix"
mkdir -p "$work/home" "$work/run" "$work/elsewhere"
as_player=()
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$work/home" "$work/run" "$work/elsewhere"
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 700 "$work/run"
touch "$work/before"

cd "$work/elsewhere"
set +e
# A lock of its own, so that another copy of the game (or another test) does not refuse it.
env -u XDG_DATA_HOME HOME="$work/home" XDG_RUNTIME_DIR="$work/run" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 4 "${as_player[@]}" "$work/prefix/bin/cirrovex" >"$work/out.txt" 2>&1
rc=$?
set -e
# 124: still running when stopped, which is what a started game does.
[ "$rc" = 124 ] || { echo "program ended with $rc"; tail -20 "$work/out.txt"; exit 1; }
grep -q "lib.cirrovex.d.setup.cfg" "$work/out.txt" || { echo "installed setup.cfg not read"; head -20 "$work/out.txt"; exit 1; }

user="$work/home/.local/share/cirrovex"
# The options are saved once at start-up: into the user's data directory.
[ -s "$user/d/options.cfg" ] || { echo "no options saved in $user/d"; ls -laR "$work/home"; head -30 "$work/out.txt"; exit 1; }
grep -q "Per-user data in" "$work/out.txt" || { echo "no per-user data directory traced"; exit 1; }
# Nothing was written into the install, and no invariant failed on the way (a report
# is written into the current directory, the user's data directory).
written=$(find "$work/prefix" -newer "$work/before" -print)
[ -z "$written" ] || { echo "written into the install: $written"; exit 1; }
[ ! -e "$user/assert.html" ] || { echo "start-up reported a failed invariant"; cat "$user/assert.txt" 2>/dev/null; exit 1; }
