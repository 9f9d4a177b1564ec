#!/usr/bin/env python3
"""Idle processor time, frame rate and start-up time of the real program in the fort.

Runs the built program on a copy of the data set, with the dummy video driver and, when
Xvfb is installed, on a virtual X server; after it has settled, measures the processor
time of all its threads (and of the X server) over a window of seconds, and reads the
frame rate and the time of the first presented frame from its trace lines (level 30).
Prints the median of several runs of each.

    bench/idle_program.py BUILD_DIR [--runs N] [--seconds S]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User and system time of the process and all its threads, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class TraceReader(threading.Thread):
    """Collects the program's frame-rate lines as they are written."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.first_frame = None
        self.windows = []  # (monotonic time read, frames, seconds)
        self.log = []

    def run(self):
        for raw in self.stream:
            line = raw.decode("cp1251", "replace").rstrip()
            self.log.append(line)
            if "first frame presented at " in line:
                self.first_frame = float(line.split("first frame presented at ")[1].split()[0])
            elif "frames presented: " in line:
                words = line.split("frames presented: ")[1].split()
                self.windows.append((time.monotonic(), int(words[0]), float(words[2])))


def start_x_server(work):
    """A virtual X server on a free display number; answers (process, DISPLAY)."""
    for number in range(140, 240):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        server = subprocess.Popen(
            ["Xvfb", f":{number}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return server, f":{number}"
            if server.poll() is not None:
                break
            time.sleep(0.05)
        server.kill()
        server.wait()
    return None, None


def one_run(program, build, display, settle, seconds):
    work = tempfile.mkdtemp(prefix="idle-program-")
    server = None
    game = None
    try:
        shutil.copytree(os.path.join(build, "d"), os.path.join(work, "install", "d"))
        with open(os.path.join(work, "install", "d", "user.cfg"), "a") as cfg:
            cfg.write("tracelevel=30;\nflushAfterTrace=1;\nopenFortWithoutTell = 1\n")
        env = dict(os.environ, XDG_RUNTIME_DIR=work, CI="1", SDL_AUDIODRIVER="dummy")
        if display:
            server, name = start_x_server(work)
            if not server:
                return None
            env.update(DISPLAY=name, SDL_VIDEODRIVER="x11")
        else:
            env.update(SDL_VIDEODRIVER="dummy")
        started = time.monotonic()
        game = subprocess.Popen([program, os.path.join(work, "install")], cwd=work, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        reader = TraceReader(game.stdout)
        reader.start()
        deadline = started + 20
        while reader.first_frame is None and time.monotonic() < deadline and game.poll() is None:
            time.sleep(0.01)
        if reader.first_frame is None:
            sys.stderr.write("no frame was presented:\n" + "\n".join(reader.log[-20:]) + "\n")
            return None
        time.sleep(settle)
        cpu0, wall0 = cpu_seconds(game.pid), time.monotonic()
        x0 = cpu_seconds(server.pid) if server else 0.0
        time.sleep(seconds)
        cpu1, wall1 = cpu_seconds(game.pid), time.monotonic()
        x1 = cpu_seconds(server.pid) if server else 0.0
        # The windows wholly inside the measured time; a window's line is read when it ends.
        windows = [w for w in reader.windows if w[0] - w[2] >= wall0 - 0.02 and w[0] <= wall1]
        frames = sum(w[1] for w in windows)
        frame_seconds = sum(w[2] for w in windows)
        return {
            "startup_ms": (reader.first_frame - started) * 1000.0,
            "cpu_percent": 100.0 * (cpu1 - cpu0) / (wall1 - wall0),
            "x_percent": 100.0 * (x1 - x0) / (wall1 - wall0),
            "fps": frames / frame_seconds if frame_seconds else 0.0,
        }
    finally:
        for process in (game, server):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=2.0)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    program = os.path.join(args.build, "cirrovex")
    if not os.access(program, os.X_OK):
        sys.exit(f"no program at {program}")
    modes = [("dummy video driver", False)]
    if shutil.which("Xvfb"):
        modes.append(("virtual X server", True))
    else:
        print("Xvfb is not installed: only the dummy video driver is measured")
    print(f"idle in the fort, medians of {args.runs} runs of {args.seconds:g} s each")
    print(f"{'display':<20} {'CPU %':>7} {'X server %':>11} {'frames/s':>9} {'start-up ms':>12}")
    for label, display in modes:
        runs = [r for r in (one_run(program, args.build, display, args.settle, args.seconds)
                            for _ in range(args.runs)) if r]
        if not runs:
            print(f"{label:<20} no run presented a frame")
            continue
        med = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
        xs = f"{med['x_percent']:11.1f}" if display else f"{'-':>11}"
        print(f"{label:<20} {med['cpu_percent']:7.1f} {xs} {med['fps']:9.2f} {med['startup_ms']:12.0f}")


if __name__ == "__main__":
    main()
