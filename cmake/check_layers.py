#!/usr/bin/env python3
"""Checks the include layering of a source tree.

- platform/ includes nothing of the game's folders.
- The base services of core/ (strings, paths, files and archives, the configuration
  store, clock, trace, random numbers, assertions, the formatter, sectioned files and
  regular expressions) reach nothing of world/, display/, ui/, net/, pieces/, units/ or
  ai/, not even through another header of core/.

Usage: check_layers.py ROOT. Prints one line per include that breaks a rule, with the
chain of headers that leads to it, and exits with 1 when there is any.
"""
import fnmatch
import os
import re
import sys

GAME_FOLDERS = ("core", "world", "display", "ui", "net", "pieces", "units", "ai")
HIGHER_FOLDERS = ("world", "display", "ui", "net", "pieces", "units", "ai")

# The base services of core/, by file name (header and source alike).
BASE_SERVICES = (
    "strutil.*", "staticString.*", "token.*", "snart.*",
    "path.*", "FileSpec.*", "filefinder.*",
    "BaseFile.*", "archive.*", "archiveSearch.*", "archiveWriter.*", "MemStream.*",
    "scrambleKey.h", "exceptions.h",
    "config.h", "configSyntax.h", "config*.cpp", "ConfigInterface.*",
    "clock.*", "trace.*", "random.*", "mxassert.*", "format.*",
    "DataManager.*", "RegExp.*",
)

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def includes_of(root, rel, cache):
    """The quoted includes of a file that name a file of the tree (relative paths)."""
    if rel not in cache:
        found = []
        try:
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            text = ""
        for name in INCLUDE.findall(text):
            if os.path.isfile(os.path.join(root, name)):
                found.append(name)
        cache[rel] = found
    return cache[rel]


def folder_of(rel):
    return rel.split("/", 1)[0]


def is_base(rel):
    folder, _, name = rel.partition("/")
    return folder == "core" and any(fnmatch.fnmatchcase(name, p) for p in BASE_SERVICES)


def first_chain_to(root, start, forbidden, cache):
    """Breadth-first over the include graph from start: the first chain of files that
    ends in a file of a forbidden folder, or None."""
    seen = {start}
    queue = [[start]]
    while queue:
        chain = queue.pop(0)
        for inc in includes_of(root, chain[-1], cache):
            if inc in seen:
                continue
            seen.add(inc)
            if folder_of(inc) in forbidden:
                return chain + [inc]
            queue.append(chain + [inc])
    return None


def sources(root, folder):
    base = os.path.join(root, folder)
    for dirpath, _, files in os.walk(base):
        for f in sorted(files):
            if f.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = argv[1]
    cache = {}
    faults = []
    for rel in sources(root, "platform"):
        chain = first_chain_to(root, rel, GAME_FOLDERS, cache)
        if chain:
            faults.append(("platform", chain))
    base = [rel for rel in sources(root, "core") if is_base(rel)]
    for rel in base:
        chain = first_chain_to(root, rel, HIGHER_FOLDERS, cache)
        if chain:
            faults.append(("base service", chain))
    for kind, chain in faults:
        print(f"{kind} {chain[0]} includes {chain[-1]} (through {' -> '.join(chain)})")
    if not base:
        print(f"no base service files under {root}/core")
        return 1
    print(f"{len(base)} base service files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
