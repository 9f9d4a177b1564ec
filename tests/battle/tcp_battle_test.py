#!/usr/bin/env python3
"""The headless battle with one player in another process over TCP on 127.0.0.1: the
host runs the battle of computer players, the other process joins as player 2 with the
fort it has in that battle (each with its own home and data directory); every
verification walk of the host finds no difference on the client, and the client's board
checksum at the end is the host's. A second battle ends decided: the client's defeat
brings it back to its fort, and the host ends with the victory of player 1.

Usage: tcp_battle_test.py BATTLE_PROGRAM BATTLE_PEER BUILD_DIR WORK_DIR
"""
import os
import queue
import shutil
import socket
import subprocess
import sys
import threading
import time
import unittest

BATTLE, PEER, BUILD, WORK = sys.argv[1:5]
SEED, PLAYERS, PACE = 4, 3, 4


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Process:
    """A program with its standard output read line by line into a queue. Everything it
    prints goes to the file log as well (each line after the monotonic time it was read
    at), and its standard error to log.err, so that a failed run can be read afterwards."""

    def __init__(self, argv, log, env=None):
        self.path = log
        self.log, self.err = open(log, "w", encoding="utf-8"), open(log + ".err", "wb")
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err, env=env)
        self.lines, self.seen = queue.Queue(), []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("cp1251", "replace").rstrip("\r\n")
            self.log.write("%.3f %s\n" % (time.monotonic(), line))
            self.log.flush()
            self.lines.put(line)
        self.lines.put(None)

    def wait_for(self, prefix, seconds):
        """The next line starting with prefix, or None when none came in time."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                break
            self.seen.append(line)
            if line.startswith(prefix):
                return line
        return None

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def stop(self):
        """Closes its standard input, which ends it; kills it when it does not end."""
        try:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        self.reader.join(10)
        self.proc.stdout.close()
        self.log.close()
        self.err.close()


class TcpBattleTest(unittest.TestCase):
    def battle(self, name, seed, players, seconds, pace, checks, *probes, outcome_within=120, decided=False):
        """Runs the battle with player 2 in another process; answers the host's last line
        after checking every verification walk the client took. In a battle that runs to
        its limit the client's board checksum at the end is the host's; in a decided one
        the client runs its own end check, answers its boxes as a player would, and leaves
        first, so it must end with its own result and the host's walks up to the decision."""
        port = free_port()
        home = os.path.join(WORK, name + "-client")
        shutil.rmtree(home, ignore_errors=True)
        shutil.copytree(os.path.join(BUILD, "d"), os.path.join(home, "d"))
        # The client's clock runs pace times as fast as real time, so a host frame that a
        # loaded machine holds up for a second reads as 20 seconds of silence, after which
        # the client would take the host for gone and serve the battle itself. The host
        # here never goes before the end: the client keeps to it (the options menu's Allow
        # Reconnect off).
        with open(os.path.join(home, "d", "user.cfg"), "a", encoding="ascii") as cfg:
            cfg.write("allowReconnectToggle = 0\n")
        env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   BATTLE_PEER_CLOCK_SCALE=str(pace))
        # The host's login wait counts game seconds, pace times as fast as the client, which
        # may take seconds to start on a loaded machine: it gets the minute a player has.
        host = Process([BATTLE, BUILD, os.path.join(WORK, name + "-host"), "battleSeed=%d" % seed,
                        "battlePlayers=%d" % players, "battleSeconds=%d" % seconds, "battleTcpPlayer=2",
                        "battlePace=%d" % pace, "battleChecks=%d" % checks, "gameServerPort=%d" % port,
                        "loginTimeout=%d" % (60 * pace), *probes], os.path.join(WORK, name + "-host.log"))
        client = None
        try:
            self.assertIsNotNone(host.wait_for("serving player 2 on TCP port %d" % port, 60), host.seen)
            client = Process([PEER, "battler", home, str(port), "1002", "1", str(seed)], home + ".log", env)
            self.assertEqual(client.wait_for("REPLY", 60), "REPLY 1 2", client.seen[-20:])
            if decided:
                client.send("ends")
            outcome, end = None, time.monotonic() + outcome_within
            while outcome is None and time.monotonic() < end:
                outcome = host.wait_for("outcome ", 1)
                if decided:
                    # A box left open holds a player's end check until it is answered.
                    client.send("dismiss")
            self.assertIsNotNone(outcome, host.seen[-20:])
            checks = [l for l in host.seen if l.startswith("check ")]
            if decided:
                at = next((i for i, l in enumerate(host.seen) if "the battle is decided" in l), None)
                self.assertIsNotNone(at, host.seen[-20:])
                checks = [l for l in host.seen[:at] if l.startswith("check ")]
            self.assertGreaterEqual(len(checks), 4, host.seen[-20:])
            verified = [client.wait_for("VERIFIED", 30) for _ in checks]
            self.assertEqual(verified, ["VERIFIED 0"] * len(checks),
                             [l for l in client.seen if l.startswith("VERIFY")][:40])
            if decided:
                self.assertIsNotNone(client.wait_for("OUTCOME ", 30), client.seen[-20:])
                client.send("mode")
                self.assertIsNotNone(client.wait_for("MODE", 30))
                return host.seen, outcome, [l for l in client.seen if l.startswith(("OUTCOME", "MODE"))]
            client.send("checksum")
            checksum = client.wait_for("CHECKSUM", 30)
            self.assertIsNotNone(checksum)
            self.assertEqual(checksum.split()[1], outcome.split()[-1], outcome)
            print("\n".join(host.seen[-players - 2:]))
            return host.seen, outcome, [checksum]
        except BaseException:
            print("the host's output: %s, the client's: %s" % (host.path, client.path if client else "-"),
                  file=sys.stderr)
            raise
        finally:
            host.stop()
            if client:
                client.stop()

    def test_the_client_holds_the_hosts_board_at_every_check_and_at_the_end(self):
        _, outcome, _ = self.battle("tcp", SEED, PLAYERS, 60, PACE, 15)
        self.assertIn("undecided at the limit of 60 game seconds", outcome)

    def test_a_battle_that_ends_decided_ends_so_on_the_client_too(self):
        # Player 2, the client's, keeps only its temple and a weak priest, which a carrier
        # of player 1 lifts; player 1's brain builds its dais and sacrifices it: the
        # client sees its defeat, leaves for its fort, and the host, which leaves last,
        # ends with player 1's victory.
        seen, outcome, client = self.battle("tcp-decided", 1, 2, 600, 20, 30, "battleWoundAt=30", "battleLiftAt=60",
                                            "battleIdleVictim=1", "battleStatus=300", outcome_within=90, decided=True)
        self.assertTrue(outcome.startswith("outcome victory of player 1 checksum "), outcome)
        self.assertTrue(any(l.startswith("player 2: priest dead") for l in seen), seen[-5:])
        self.assertEqual(client[0], "OUTCOME 2", client)
        self.assertIn("MODE fort state S_FORT_META_INIT backdrop defeat ", client[-1])
        print("\n".join(seen[-4:] + client))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
