#!/usr/bin/env python3
"""Start-up and peak memory of the dogrun program, as lines of docs/benchmarks.md.

    python3 scripts/startup_bench.py [BUILD_DIR] >> docs/benchmarks.md

Start-up is the wall time from starting the program to its exit after the first frame
(`--frames 1`: the types registered, the preference store opened, the content read, the
scene loaded, one frame stepped, the world torn down), the median of several runs, headless
and in a window with SDL's offscreen video driver (a real window loop, GL context and first
draw, no display). Peak memory is the child's ru_maxrss; the last line is the peak of the
autopilot playing every shipped level once headless.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

RUNS = 5


def run(cmd, env=None):
    """Wall seconds, peak resident KiB and exit status of one run."""
    started = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.monotonic() - started
    proc.stderr.read()
    proc.stderr.close()
    return seconds, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def level_count(root):
    try:
        with open(os.path.join(root, "content", "scenes", "game.json")) as f:
            m = re.search(r'"levelCount"\s*:\s*(\d+)', f.read())
        return int(m.group(1)) if m else 1
    except OSError:
        return 1


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release")
    exe = os.path.join(build, "app", "dogrun")
    if not os.access(exe, os.X_OK):
        print(f"startup: no program at {exe}", file=sys.stderr)
        return 0
    work = tempfile.mkdtemp(prefix="dogrun-startup-")
    try:
        headless = dict(os.environ)
        headless.pop("DISPLAY", None)
        offscreen = dict(headless, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        cases = [
            ("start-up: headless, title scene, to the end of frame 1", [], headless),
            ("start-up: headless, game scene with its level, to the end of frame 1",
             ["--scene", "1"], headless),
            ("start-up: window (SDL offscreen), title scene, to the end of frame 1",
             ["--window", "540x960"], offscreen),
            ("start-up: window (SDL offscreen), game scene, to the end of frame 1",
             ["--scene", "1", "--window", "540x960"], offscreen),
        ]
        for name, extra, env in cases:
            times, peaks = [], []
            failed = None
            for i in range(RUNS):
                data = os.path.join(work, f"data-{len(times)}-{i}")
                os.makedirs(data, exist_ok=True)
                cmd = [exe, "--frames", "1", "--data-dir", data] + extra
                if env is headless:
                    cmd.insert(1, "--headless")
                seconds, peak, status = run(cmd, env)
                if status != 0:
                    failed = status
                    break
                times.append(seconds)
                peaks.append(peak)
            if failed is not None:
                print(f"| {name} | | failed (exit status {failed}) |")
                continue
            times.sort()
            median = times[len(times) // 2]
            print(f"| {name} | {median * 1000:.4g} ms | min {times[0] * 1000:.4g} ms, "
                  f"peak memory {max(peaks) / 1024:.1f} MiB, {RUNS} runs |")

        levels = level_count(root)
        data = os.path.join(work, "data-bot")
        os.makedirs(data, exist_ok=True)
        seconds, peak, status = run([exe, "--headless", "--bot", "--levels", str(levels),
                                     "--data-dir", data], headless)
        name = f"peak memory: headless autopilot, {levels} rounds from the title"
        if status != 0:
            print(f"| {name} | | failed (exit status {status}) |")
        else:
            print(f"| {name} | {seconds:.4g} s | peak memory {peak / 1024:.1f} MiB |")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
