#!/usr/bin/env bash
# The archive writer: packs a tree twice into identical archives, lists them, and a
# small independent reader of the documented format finds every file's bytes again,
# scrambled or not. A cut archive is refused.
set -euo pipefail
build=$(realpath "$2")
pack="$build/tools/oarc_pack"
work=$(mktemp -d "$build/oarc-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/d/sub" "$work/tree/Sounds"
printf 'first file\n' > "$work/tree/d/a.type"
printf 'nested' > "$work/tree/d/sub/B.TYPE"
head -c 5000 /dev/urandom > "$work/tree/Sounds/noise.wav"
: > "$work/tree/empty.txt"

"$pack" "$work/plain.oarc" "$work/tree"
"$pack" "$work/again.oarc" "$work/tree"
cmp "$work/plain.oarc" "$work/again.oarc"
"$pack" --scramble "$work/scrambled.oarc" "$work/tree"
"$pack" --list "$work/scrambled.oarc" | grep -q '4 entries, scrambled'
"$pack" --list "$work/plain.oarc" | grep -q '\\d\\sub\\B.TYPE'

python3 - "$work" <<'PY'
import os, struct, sys
work = sys.argv[1]
expected = {}
for dirpath, _, files in os.walk(os.path.join(work, "tree")):
    for f in files:
        full = os.path.join(dirpath, f)
        rel = os.path.relpath(full, os.path.join(work, "tree")).replace("/", "\\")
        expected["\\" + rel] = open(full, "rb").read()

def read(name):
    img = open(os.path.join(work, name), "rb").read()
    assert img[:11] == b"ORKA v0.2\x1a\0", name
    count, flags, index_off, block_off, block_size, base = struct.unpack_from("<6I", img, 20)
    entries = {}
    for i in range(count):
        at = struct.unpack_from("<I", img, index_off + 4 * i)[0]
        off, length = struct.unpack_from("<II", img, block_off + at)
        end = img.index(b"\0", block_off + at + 8)
        assert end < block_off + block_size
        entries[img[block_off + at + 8:end].decode("cp1251")] = img[base + off:base + off + length]
    return flags, entries

flags, plain = read("plain.oarc")
assert flags == 0 and plain == expected, sorted(plain)
flags, scrambled = read("scrambled.oarc")
assert flags == 2 and sorted(scrambled) == sorted(expected)
# The key stream is 13 letters, starting again at the first byte of every entry.
noise = "\\Sounds\\noise.wav"
key = bytes(a ^ b for a, b in zip(expected[noise][:13], scrambled[noise][:13]))
assert key.isalpha() and key.islower(), key
for name, data in scrambled.items():
    assert bytes(b ^ key[i % 13] for i, b in enumerate(data)) == expected[name], name
PY

head -c 100 "$work/plain.oarc" > "$work/cut.oarc"
if "$pack" --list "$work/cut.oarc" 2> "$work/err.txt"; then
  echo "a cut archive was accepted"; exit 1
fi
grep -q refused "$work/err.txt"
