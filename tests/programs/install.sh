#!/usr/bin/env bash
# Installs the build into a scratch prefix and starts the program through its link in
# bin from another directory: it must find the installed data directory by itself.
set -euo pipefail
build=$(realpath "$2")

work=$(mktemp -d "$build/install-test.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/cirrovex lib/cirrovex/cirrovex lib/cirrovex/d/setup.cfg lib/cirrovex/d/pointers.shp \
         lib/cirrovex/d/clouds.gif lib/cirrovex/d/sound/explosion.wav lib/cirrovex/d/music/sun22.mus \
         share/applications/cirrovex.desktop share/icons/hicolor/64x64/apps/cirrovex.png; do
    [ -e "$work/prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
grep -q '^Exec=cirrovex$' "$work/prefix/share/applications/cirrovex.desktop"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
set +e
# A lock of its own, so that another copy of the game (or another test) does not refuse it.
XDG_RUNTIME_DIR="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 4 "$work/prefix/bin/cirrovex" >"$work/out.txt" 2>&1
rc=$?
set -e
# 124: still running when stopped, which is what a started game does.
[ "$rc" = 124 ] || { echo "program ended with $rc"; tail -20 "$work/out.txt"; exit 1; }
grep -q "lib.cirrovex.d.setup.cfg" "$work/out.txt" || { echo "installed setup.cfg not read"; head -20 "$work/out.txt"; exit 1; }
# A failed invariant writes its report into the install directory, the current one then.
[ ! -e "$work/prefix/lib/cirrovex/assert.html" ] || { echo "start-up reported a failed invariant"; exit 1; }
