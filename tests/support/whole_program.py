#!/usr/bin/env python3
"""One test program's tests in one process, in shuffled order, split over several
processes that run side by side: a test that leaves state behind for another fails here.

  whole_program.py seed FILE
      writes a new order seed (1..99999) to FILE; every part of one run reads it.
  whole_program.py part PROGRAM SEEDFILE INDEX COUNT BUILD_DIR PATTERN...
      runs part INDEX (0..COUNT-1) of PROGRAM's tests.

The tests whose names match one of the patterns (gtest filter wildcards) are those that
spend their time in processes of their own; they are dealt over the COUNT parts, by the
seed, so that each part takes about as long (by the times CTest recorded in BUILD_DIR,
when it has them). Every other test runs in every part. So every test meets every test
that runs in this process, in a new order each run, and the dealt tests meet each other
in a new grouping each run. The environment variable WHOLE_PROGRAM_SEED replaces the
seed file, to repeat a run: the seed is printed first.
"""
import fnmatch
import os
import random
import subprocess
import sys


def listed_tests(program):
    """The full names of the program's tests, in the order it lists them."""
    out = subprocess.run([program, "--gtest_list_tests"], check=True, capture_output=True, text=True).stdout
    names, suite = [], ""
    for line in out.splitlines():
        if not line.strip():
            continue
        if line[0] != " ":
            suite = line.split()[0]
        else:
            names.append(suite + line.split()[0])
    return names


def recorded_times(build_dir):
    """The average seconds CTest recorded for each test it ran, by the test's gtest name."""
    times = {}
    path = os.path.join(build_dir, "Testing", "Temporary", "CTestCostData.txt")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("---"):
                    break
                fields = line.split()
                if len(fields) >= 3:
                    try:
                        times[fields[0]] = float(fields[-1])
                    except ValueError:
                        pass
    except OSError:
        pass
    return times


def deal(tests, count, seed, times):
    """The tests shuffled by seed, each given to the part with the least time so far; a
    test with no recorded time counts as long as the average of those with one."""
    order = list(tests)
    random.Random(seed).shuffle(order)
    known = [times[t] for t in tests if t in times]
    unknown = sum(known) / len(known) if known else 1.0
    parts, load = [[] for _ in range(count)], [0.0] * count
    for name in order:
        i = min(range(count), key=lambda j: (load[j], j))
        parts[i].append(name)
        load[i] += max(times.get(name, unknown), 0.1)
    return parts


def read_seed(seed_file):
    text = os.environ.get("WHOLE_PROGRAM_SEED")
    if not text:
        try:
            with open(seed_file, encoding="ascii") as f:
                text = f.read()
        except OSError:
            text = ""
    try:
        seed = int(text.strip())
    except ValueError:
        seed = random.SystemRandom().randint(1, 99999)
    return seed if 1 <= seed <= 99999 else seed % 99999 + 1


def run_part(program, seed_file, index, count, build_dir, patterns):
    seed = read_seed(seed_file)
    tests = listed_tests(program)
    dealt = [t for t in tests if any(fnmatch.fnmatchcase(t, p) for p in patterns)]
    everywhere = [t for t in tests if t not in set(dealt)]
    mine = deal(dealt, count, seed, recorded_times(build_dir))[index]
    chosen = set(everywhere) | set(mine)
    names = [t for t in tests if t in chosen]
    print(f"part {index + 1} of {count}, seed {seed} (WHOLE_PROGRAM_SEED={seed} repeats it): "
          f"{len(everywhere)} tests of every part and {len(mine)} of {len(dealt)} dealt", flush=True)
    for name in mine:
        print(f"  dealt here: {name}", flush=True)
    if not names:
        return 0
    argv = [program, "--gtest_shuffle", f"--gtest_random_seed={seed}", "--gtest_filter=" + ":".join(names)]
    return subprocess.call(argv)


def main(argv):
    if len(argv) == 3 and argv[1] == "seed":
        with open(argv[2], "w", encoding="ascii") as f:
            f.write(f"{random.SystemRandom().randint(1, 99999)}\n")
        return 0
    if len(argv) >= 8 and argv[1] == "part":
        program, seed_file, index, count, build_dir = argv[2], argv[3], int(argv[4]), int(argv[5]), argv[6]
        if not 0 <= index < count:
            print(f"part {index} is not one of 0..{count - 1}", file=sys.stderr)
            return 2
        return run_part(program, seed_file, index, count, build_dir, argv[7:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
