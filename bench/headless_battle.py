#!/usr/bin/env python3
"""The headless battle of eight computer players: game seconds per wall-clock second
and the peak memory of the process, each beside the same figures of a two-player
battle of the same seed and length measured in the same run (the reference).

The speed leaves out the start-up: each battle runs twice, to a short and to a long
limit, and the speed is the difference of the game seconds over the difference of the
wall-clock times. The goal is at least 50 game seconds a second.

    bench/headless_battle.py BUILD_DIR [--seconds S] [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

GOAL = 50.0
SHORT = 30


def battle(build, work, players, seconds):
    """Runs one battle; answers (wall-clock seconds, peak resident memory in MiB)."""
    program = os.path.join(build, "tools", "cirrovex_battle")
    argv = [program, build, os.path.join(work, "p%d-%d" % (players, seconds)), "battleSeed=11",
            "battlePlayers=%d" % players, "battleSeconds=%d" % seconds]
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read().decode("cp1251", "replace").splitlines()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.stdout.close()
    if status != 0 or not out or not out[-1].startswith("outcome "):
        sys.exit("the battle of %d players ended with status %d: %s" % (players, status, out[-1:] or "no output"))
    return wall, usage.ru_maxrss / 1024.0


def measure(build, work, players, seconds, runs):
    speeds, peaks = [], []
    for _ in range(runs):
        short, _ = battle(build, work, players, SHORT)
        full, peak = battle(build, work, players, seconds)
        speeds.append((seconds - SHORT) / max(full - short, 1e-6))
        peaks.append(peak)
    return statistics.median(speeds), max(peaks)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix="battle-bench-") as work:
        speed8, peak8 = measure(build, work, 8, args.seconds, args.runs)
        speed2, peak2 = measure(build, work, 2, args.seconds, args.runs)
    print(f"headless battle of {args.seconds} game seconds, median of {args.runs} runs "
          f"(reference: two players, same seed and length)")
    print(f"{'':<26} {'8 players':>10} {'2 players':>10} {'ratio':>7}")
    print(f"{'game seconds a second':<26} {speed8:10.0f} {speed2:10.0f} {speed8 / speed2:7.2f}")
    print(f"{'peak memory MiB':<26} {peak8:10.1f} {peak2:10.1f} {peak8 / peak2:7.2f}")
    print(f"eight players against the goal of {GOAL:.0f}x real time: {speed8 / GOAL:.1f}x the goal"
          + ("" if speed8 >= GOAL else "  BELOW THE GOAL"))


if __name__ == "__main__":
    main()
