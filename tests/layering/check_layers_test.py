#!/usr/bin/env python3
"""The layering check over small planted trees: each case writes a few files into a
fresh tree, runs the check and compares the faults it reports."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "check_layers.py")

# Files every case starts from: a base service and a shell header, both clean.
BASE_TREE = {
    "core/strutil.h": '#include "core/format.h"\n',
    "core/format.h": "#pragma once\n",
    "core/state.h": '#include "core/strutil.h"\n',
    "world/Squid.h": "#pragma once\n",
    "ui/Gump.h": "#pragma once\n",
    "platform/window.h": "#pragma once\n",
}

CASES = [
    # (what, files added to the base tree, expected fault lines)
    ("a clean tree", {}, []),
    ("a base header including a higher folder",
     {"core/random.h": '#include "ui/Gump.h"\n'},
     ["base service core/random.h includes ui/Gump.h (through core/random.h -> ui/Gump.h)"]),
    ("a base source including a higher folder",
     {"core/trace.cpp": '#include "core/format.h"\n#include "world/Squid.h"\n'},
     ["base service core/trace.cpp includes world/Squid.h (through core/trace.cpp -> world/Squid.h)"]),
    ("a base header reaching a higher folder through a shell header",
     {"core/clock.h": '#include "core/state.h"\n',
      "core/state.h": '#include "core/strutil.h"\n#include "world/Squid.h"\n'},
     ["base service core/clock.h includes world/Squid.h (through core/clock.h -> core/state.h -> world/Squid.h)"]),
    ("a shell file may include every folder",
     {"core/state.cpp": '#include "world/Squid.h"\n#include "ui/Gump.h"\n'}, []),
    ("platform including a game folder",
     {"platform/window.h": '#include "core/format.h"\n'},
     ["platform platform/window.h includes core/format.h (through platform/window.h -> core/format.h)"]),
    ("an include cycle among base headers",
     {"core/format.h": '#include "core/strutil.h"\n'}, []),
    ("a quoted include of a file outside the tree is not followed",
     {"core/path.h": '#include "gtest/gtest.h"\n'}, []),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in {**BASE_TREE, **files}.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        faults = [line for line in done.stdout.splitlines() if " includes " in line]
        return done.returncode, faults


def main():
    failed = 0
    for what, files, expected in CASES:
        code, faults = run(files)
        want_code = 1 if expected else 0
        if faults != expected or code != want_code:
            failed += 1
            print(f"FAIL {what}: exit {code} (want {want_code}), faults {faults} (want {expected})")
        else:
            print(f"ok   {what}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
