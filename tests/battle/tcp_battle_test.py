#!/usr/bin/env python3
"""The headless battle with one player in another process over TCP on 127.0.0.1: the
host runs the battle of computer players, the other process joins as player 2 with the
fort it has in that battle (each with its own home and data directory); every
verification walk of the host finds no difference on the client, and the client's board
checksum at the end is the host's.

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
    """A program with its standard output read line by line into a queue."""

    def __init__(self, argv, env=None):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     env=env)
        self.lines, self.seen = queue.Queue(), []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("cp1251", "replace").rstrip("\r\n"))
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
        self.proc.stdout.close()


class TcpBattleTest(unittest.TestCase):
    def test_the_client_holds_the_hosts_board_at_every_check_and_at_the_end(self):
        port = free_port()
        home = os.path.join(WORK, "tcp-client")
        shutil.rmtree(home, ignore_errors=True)
        shutil.copytree(os.path.join(BUILD, "d"), os.path.join(home, "d"))
        env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   BATTLE_PEER_CLOCK_SCALE=str(PACE))
        host = Process([BATTLE, BUILD, os.path.join(WORK, "tcp-host"), "battleSeed=%d" % SEED,
                        "battlePlayers=%d" % PLAYERS, "battleSeconds=60", "battleTcpPlayer=2",
                        "battlePace=%d" % PACE, "battleChecks=15", "gameServerPort=%d" % port])
        client = None
        try:
            self.assertIsNotNone(host.wait_for("serving player 2 on TCP port %d" % port, 60), host.seen)
            client = Process([PEER, "battler", home, str(port), "1002", "1", str(SEED)], env)
            self.assertEqual(client.wait_for("REPLY", 60), "REPLY 1 2", client.seen[-20:])
            outcome = host.wait_for("outcome ", 120)
            self.assertIsNotNone(outcome, host.seen[-20:])
            checks = [l for l in host.seen if l.startswith("check ")]
            self.assertGreaterEqual(len(checks), 4, host.seen[-20:])
            verified = [client.wait_for("VERIFIED", 30) for _ in checks]
            self.assertEqual(verified, ["VERIFIED 0"] * len(checks),
                             [l for l in client.seen if l.startswith("VERIFY")][:40])
            client.send("checksum")
            checksum = client.wait_for("CHECKSUM", 30)
            self.assertIsNotNone(checksum)
            self.assertEqual(checksum.split()[1], outcome.split()[-1], outcome)
            print("\n".join(host.seen[-PLAYERS - 2:]))
        finally:
            host.stop()
            if client:
                client.stop()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
