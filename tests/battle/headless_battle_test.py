#!/usr/bin/env python3
"""The headless battle as a player runs it: one seed gives one battle, to the same last
line on every run; another seed another battle; a player count outside 2..8 is refused.

Usage: headless_battle_test.py PROGRAM BUILD_DIR WORK_DIR
"""
import os
import re
import subprocess
import sys
import unittest
from concurrent.futures import ThreadPoolExecutor

PROGRAM, BUILD, WORK = sys.argv[1:4]
LAST_LINE = re.compile(r"^outcome \S.* checksum [0-9a-f]{16}$")


def battle(name, *lines):
    """Runs a battle in its own directory; answers (exit code, lines of standard output)."""
    done = subprocess.run([PROGRAM, BUILD, os.path.join(WORK, name), *lines], capture_output=True, text=True,
                          errors="replace", timeout=240)
    return done.returncode, done.stdout.splitlines()


# The battles the cases check, by their directory's name: all run side by side from the
# start, each a process in its own directory, and each case waits for its own.
BATTLES = {
    "first": ("battleSeed=2", "battlePlayers=2", "battleSeconds=4000"),
    "again": ("battleSeed=2", "battlePlayers=2", "battleSeconds=4000"),
    "other": ("battleSeed=3", "battlePlayers=2", "battleSeconds=4000"),
    "sacrifice": ("battleSeed=1", "battlePlayers=2", "battleSeconds=1500", "battleWoundAt=60", "battleIdleVictim=1"),
    "sacrifice-again": ("battleSeed=1", "battlePlayers=2", "battleSeconds=1500", "battleWoundAt=60",
                        "battleIdleVictim=1"),
}
pool, running = None, {}


def setUpModule():
    global pool
    pool = ThreadPoolExecutor(max_workers=len(BATTLES))
    for name, lines in BATTLES.items():
        running[name] = pool.submit(battle, name, *lines)


def tearDownModule():
    pool.shutdown()


def battles(*names):
    """The (exit code, lines) of the named battles, in the order given, once they ended."""
    return [running[name].result() for name in names]


class HeadlessBattleTest(unittest.TestCase):
    def test_one_seed_gives_one_battle_to_its_end_and_another_seed_another(self):
        # Two computer players join their islands, bridge round to the enemy priest, shoot it
        # down, fetch it and sacrifice it: the battle ends decided well before its limit.
        runs = {}
        names = ("first", "again", "other")
        for name, (code, out) in zip(names, battles(*names)):
            self.assertEqual(code, 0, "\n".join(out[-20:]))
            self.assertRegex(out[-1], LAST_LINE)
            winner = re.match(r"^outcome victory of player (\d) checksum ", out[-1])
            self.assertIsNotNone(winner, out[-1])
            runs[name] = out[-1]
            # The winner's priest lives; the other's was sacrificed.
            players = [l.split(",")[0] for l in out if l.startswith("player ")]
            self.assertEqual(players, ["player %d: priest %s" % (i, "free" if str(i) == winner.group(1) else "dead")
                                       for i in (1, 2)])
        self.assertEqual(runs["first"], runs["again"])
        self.assertNotEqual(runs["first"], runs["other"])

    def test_a_weak_priest_left_undefended_is_sacrificed_and_the_battle_ends_the_same_way_twice(self):
        # Player 2's brain stops once its temple stands and its priest is kept weak from second 60:
        # player 1's carriers fetch it, its priest builds a dais and sacrifices it. The
        # storm power's tell of the local player would wait for an answer in a box; here
        # its text goes to the trace, and the battle ends.
        lines = []
        names = ("sacrifice", "sacrifice-again")
        for name, (code, out) in zip(names, battles(*names)):
            self.assertEqual(code, 0, "\n".join(out[-20:]))
            self.assertRegex(out[-1], LAST_LINE)
            self.assertTrue(any(l.startswith("player 2: priest dead") for l in out), "\n".join(out[-5:]))
            lines.append(out[-1])
            with open(os.path.join(WORK, name, "battle-trace.txt"), "rb") as trace:
                self.assertIn("Буря приняла жертву!".encode("cp1251"), trace.read())
        self.assertTrue(lines[0].startswith("outcome victory of player 1 checksum "), lines[0])
        self.assertEqual(lines[0], lines[1])

    def test_a_player_count_outside_two_to_eight_is_refused(self):
        for players in ("1", "9"):
            code, out = battle("refused", "battlePlayers=" + players)
            self.assertEqual(code, 2)
            self.assertFalse(any(line.startswith("outcome ") for line in out))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
