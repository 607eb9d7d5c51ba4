#!/usr/bin/env python3
"""The game in a real window under a virtual display, played with the mouse.

Starts Xvfb, opens `dogrun` in a 540x960 window with the trace, clicks "Tap to play" on the
title, then presses and drags on the game scene with xdotool, as a player would. From the
trace: the game scene loaded, the press started the run (OnPlay, level_start), and the
drag moved the dog's back rig sideways (the position the program logs when it stops).

Usage: xvfb_test.py DOGRUN
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

dogrun = sys.argv[1]
WIDTH, HEIGHT = 540, 960


def fail(message):
    print("xvfb: " + message)
    sys.exit(1)


def read_trace(path):
    events = []
    try:
        with open(path) as f:
            for line in f:
                try:
                    events.append(json.loads(line))
                except json.JSONDecodeError:
                    pass  # the line being written
    except FileNotFoundError:
        pass
    return events


def wait_for(predicate, what, trace, seconds, game):
    end = time.time() + seconds
    while time.time() < end:
        if predicate(read_trace(trace)):
            return
        if game.poll() is not None:
            fail(f"the game stopped (status {game.returncode}) before {what}")
        time.sleep(0.1)
    fail(f"no {what} after {seconds} s")


def raised(channel):
    return lambda ev: any(e.get("event") == "raise" and e.get("channel") == channel for e in ev)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, env=env, timeout=10)


for tool in ("Xvfb", "xdotool"):
    if not shutil.which(tool):
        fail(f"{tool} is not installed (scripts/setup.sh installs it)")

work = tempfile.mkdtemp()
xvfb = game = None
try:
    # Xvfb picks a free display and writes its number to the pipe.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x1100x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    if not display:
        fail("Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)

    trace = os.path.join(work, "trace.jsonl")
    data = os.path.join(work, "data")
    os.makedirs(data)
    game = subprocess.Popen([dogrun, "--window", f"{WIDTH}x{HEIGHT}", "--frames", "100000",
                             "--data-dir", data, "--trace", trace, "--seed", "1"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Dog Run"],
                           env=env, capture_output=True, text=True, timeout=30)
    if found.returncode != 0 or not found.stdout.split():
        fail("the window did not appear")
    window = found.stdout.split()[0]
    time.sleep(1.0)  # a few frames of the title

    # "Tap to play" sits at 30 % of the height from the bottom, centred.
    xdotool("mousemove", "--window", window, WIDTH // 2, int(HEIGHT * 0.7))
    xdotool("click", "1")
    wait_for(raised("OnStart"), "game scene (OnStart)", trace, 20, game)

    # Press low on the screen, hold, and drag to the right.
    x, y = WIDTH // 2, int(HEIGHT * 0.75)
    xdotool("mousemove", "--window", window, x, y)
    xdotool("mousedown", "1")
    wait_for(raised("OnPlay"), "start of the run (OnPlay)", trace, 10, game)
    for step in range(1, 11):
        xdotool("mousemove", "--window", window, x + 12 * step, y)
        time.sleep(0.05)
    time.sleep(0.5)
    xdotool("mouseup", "1")

    game.send_signal(signal.SIGINT)  # SDL turns it into a quit: the program ends normally
    try:
        game.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("the game did not stop after SIGINT")
    stderr = game.stderr.read()
    if game.returncode != 0:
        fail(f"exit status {game.returncode}: {stderr.strip()[-1500:]}")

    events = read_trace(trace)
    failures = []
    if not any(e.get("event") == "analytics" and e.get("name") == "level_start" for e in events):
        failures.append("no level_start in the trace")
    errors = [e["text"] for e in events if e.get("event") == "log" and e.get("level") == "error"]
    failures += ["error logged: " + t for t in errors]
    rig = [e for e in events if e.get("event") == "log" and "back rig" in e.get("text", "")]
    if not rig:
        failures.append("the program did not log where the back rig ended")
    else:
        m = re.search(r"x = (-?[0-9.]+)", rig[-1]["text"])
        if not m or abs(float(m.group(1))) < 0.5:
            failures.append("the drag did not move the back rig sideways: " + rig[-1]["text"])
    if not any(e.get("event") == "summary" for e in events):
        failures.append("no summary line")
    if failures:
        fail("; ".join(failures))
    print(f"xvfb: clicked through the title, started and steered ({rig[-1]['text']})")
finally:
    for p in (game, xvfb):
        if p and p.poll() is None:
            p.kill()
            p.wait()
    shutil.rmtree(work, ignore_errors=True)
