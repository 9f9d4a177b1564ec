#!/usr/bin/env bash
# The data generator writes the same bytes on every run: two runs into fresh
# directories, the contact sheets included, give identical trees; the pictures are
# GIF and PNG files that a reader outside the program recognises. Sources that are
# missing or empty are refused with a message, not a crash.
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/../../data")
build=$(realpath "$2")
datagen="$build/tools/datagen/cirrovex_datagen"
work=$(mktemp -d "$build/datagen-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The two runs side by side, each into its own directory.
pids=()
for run in first second; do
    "$datagen" --source "$source_dir" --out "$work/$run/d" --sheets "$work/$run/sheets" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
diff -r "$work/first" "$work/second"

python3 - "$work/first" <<'PY'
import os, sys
root = sys.argv[1]
count = 0
for dirpath, _, files in os.walk(root):
    for f in files:
        with open(os.path.join(dirpath, f), "rb") as fh:
            head = fh.read(8)
        if f.endswith(".gif"):
            assert head[:6] in (b"GIF87a", b"GIF89a"), f
            count += 1
        elif f.endswith(".png"):
            assert head == b"\x89PNG\r\n\x1a\n", f
            count += 1
assert count > 40, count
print(count, "pictures")
PY

# A source directory that is missing, or that holds no types, is refused with a line
# that says why and a failing exit code, never a crash.
mkdir -p "$work/empty/types"
for case in "$work/missing:no types directory" "$work/empty:no isle or fringe type"; do
    dir=${case%%:*}
    expected=${case#*:}
    set +e
    "$datagen" --source "$dir" --out "$work/refused/d" 2> "$work/refused.err" > /dev/null
    rc=$?
    set -e
    if [[ $rc -ne 1 && $rc -ne 2 ]]; then
        echo "datagen on $dir exited with $rc"; exit 1
    fi
    grep -q "$expected" "$work/refused.err" || { echo "datagen on $dir did not say: $expected"; cat "$work/refused.err"; exit 1; }
done
echo "bad sources refused"
