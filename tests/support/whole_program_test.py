#!/usr/bin/env python3
"""The whole run split into parts (whole_program.py) over a planted test program that
lists tests as GoogleTest does and records the filter it is run with: over the parts of
one seed every test runs, the dealt ones in exactly one part and the others in every
part, in shuffled order under that seed; the parts of a seed are the same on every run.

Usage: whole_program_test.py
"""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "whole_program.py")

LISTING = """\
BattleGunTest.
  Fires
  Misses
LobbyMigrationTest.
  Moves
SocketTest.
  Opens
  Closes
Ways/BattleEndTest.
  Ends/Host  # GetParam() = Host
  Ends/Other  # GetParam() = Other
Typed/ChatTest/0.  # TypeParam = int
  Says
"""
DEALT = ["BattleGunTest.Fires", "BattleGunTest.Misses", "LobbyMigrationTest.Moves", "Ways/BattleEndTest.Ends/Host",
         "Ways/BattleEndTest.Ends/Other"]
EVERYWHERE = ["SocketTest.Opens", "SocketTest.Closes", "Typed/ChatTest/0.Says"]
PATTERNS = ["Battle*", "*/Battle*", "LobbyMigrationTest.*"]


class WholeParts(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        d = self.dir.name
        with open(os.path.join(d, "listing.txt"), "w") as f:
            f.write(LISTING)
        self.program = os.path.join(d, "program")
        with open(self.program, "w") as f:
            f.write('#!/bin/sh\n'
                    'if [ "$1" = --gtest_list_tests ]; then cat "$(dirname "$0")/listing.txt"; exit 0; fi\n'
                    'echo "$@" >> "$(dirname "$0")/runs.txt"\n')
        os.chmod(self.program, os.stat(self.program).st_mode | stat.S_IEXEC)
        self.seed = os.path.join(d, "seed")
        # Recorded times of a build tree: the dealing balances by them.
        os.makedirs(os.path.join(d, "Testing", "Temporary"))
        with open(os.path.join(d, "Testing", "Temporary", "CTestCostData.txt"), "w") as f:
            f.write("BattleGunTest.Fires 3 20.5\nWays/BattleEndTest.Ends/Host  # GetParam() = Host 1 9\n---\n")

    def run_parts(self, count, seed=None):
        """Each part's arguments to the program, in part order."""
        runs = os.path.join(self.dir.name, "runs.txt")
        if os.path.exists(runs):
            os.remove(runs)
        env = dict(os.environ)
        env.pop("WHOLE_PROGRAM_SEED", None)
        if seed is not None:
            env["WHOLE_PROGRAM_SEED"] = str(seed)
        for i in range(count):
            subprocess.run([sys.executable, SCRIPT, "part", self.program, self.seed, str(i), str(count), self.dir.name]
                           + PATTERNS, check=True, env=env, capture_output=True)
        with open(runs) as f:
            return [line.split() for line in f]

    @staticmethod
    def filtered(args):
        return [a for a in args if a.startswith("--gtest_filter=")][0][len("--gtest_filter="):].split(":")

    def test_every_test_runs_dealt_once_or_in_every_part(self):
        subprocess.run([sys.executable, SCRIPT, "seed", self.seed], check=True)
        for count in (1, 2, 3, 7):
            with self.subTest(count=count):
                parts = [self.filtered(args) for args in self.run_parts(count)]
                self.assertEqual(len(parts), count)
                for name in DEALT:
                    self.assertEqual(sum(p.count(name) for p in parts), 1, name)
                for name in EVERYWHERE:
                    self.assertTrue(all(p.count(name) == 1 for p in parts), name)
                self.assertEqual(sorted(set(sum(parts, []))), sorted(DEALT + EVERYWHERE))

    def test_the_seed_orders_and_deals_the_same_on_every_run(self):
        first = self.run_parts(3, seed=4711)
        self.assertEqual(self.run_parts(3, seed=4711), first)
        for args in first:
            self.assertIn("--gtest_shuffle", args)
            self.assertIn("--gtest_random_seed=4711", args)
        # Another seed deals the five tests otherwise, for one of these seeds at least.
        self.assertTrue(any(self.run_parts(3, seed=s) != first for s in (1, 2, 3, 4, 5)))

    def test_a_seed_file_is_shared_by_every_part_of_a_run(self):
        subprocess.run([sys.executable, SCRIPT, "seed", self.seed], check=True)
        with open(self.seed) as f:
            seed = int(f.read())
        self.assertTrue(1 <= seed <= 99999)
        seeds = {a for args in self.run_parts(4) for a in args if a.startswith("--gtest_random_seed=")}
        self.assertEqual(seeds, {f"--gtest_random_seed={seed}"})

    def test_a_part_out_of_range_is_refused(self):
        result = subprocess.run([sys.executable, SCRIPT, "part", self.program, self.seed, "3", "3", self.dir.name]
                                + PATTERNS, capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertFalse(os.path.exists(os.path.join(self.dir.name, "runs.txt")))


if __name__ == "__main__":
    unittest.main()
