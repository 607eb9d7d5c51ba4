#!/usr/bin/env python3
"""Taps on the controls before the first press are the controls' alone.

In the shipped game scene (level 1), before the first press: a tap at (980, 1800) on the pause
control at frame 10 opens the pause panel, a tap on its mute button (540, 432) at frame 20
turns the sound off (stored "Muted" = "1"), a tap on Resume (540, 960) at frame 30 closes it;
none of them starts the round: no OnPlay, no level_start, the dog does not run. A press outside
at frame 60, held, starts it properly: OnPlay, level_start with attempt 1, the round's line
says attempt 1, and the run's play events come at the very frames of a run with the same
pause but no mute tap (the pause itself moves game time, so the press alone is no match).

Usage: mute_tap_test.py DOGRUN CONTENT
"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
TAP, PRESS = 10, 60
failures = []
work = tempfile.mkdtemp()


def play(name, events):
    script = os.path.join(work, name + ".jsonl")
    with open(script, "w") as f:
        f.write("".join(json.dumps(e) + "\n" for e in events))
    data = os.path.join(work, name + "-store")
    os.makedirs(data)
    out = subprocess.run([dogrun, "--headless", "--scene", "1", "--level", "1", "--levels", "1",
                          "--content", content, "--data-dir", data, "--input", script, "--trace", "-"],
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        failures.append(f"{name}: exit status {out.returncode}: {out.stderr[-600:]}")
    return [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")], data


try:
    press = {"frame": PRESS, "pointer": "down", "x": 540, "y": 600}
    def taps(*where):
        out = []
        for frame, x, y in where:
            out += [{"frame": frame, "pointer": "down", "x": x, "y": y},
                    {"frame": frame + 3, "pointer": "up", "x": x, "y": y}]
        return out

    pause, mute, resume = (TAP, 980, 1800), (TAP + 10, 540, 432), (TAP + 20, 540, 960)
    events, data = play("tap", taps(pause, mute, resume) + [press])
    alone, _ = play("press", taps(pause, resume) + [press])
    plays = [e["frame"] for e in events if e.get("event") == "raise" and e.get("channel") == "OnPlay"]
    starts = [e for e in events if e.get("event") == "analytics" and e.get("name") == "level_start"]
    rounds = [e for e in events if e.get("event") == "round"]
    if [f for f in plays if f < PRESS] or [e for e in starts if e["frame"] < PRESS]:
        failures.append(f"a tap on a control started the round: OnPlay {plays}, level_start {starts}")
    if len(plays) != 1 or plays[0] != PRESS:
        failures.append(f"the press at frame {PRESS} did not start the round once: OnPlay at {plays}")
    if [e["attempt"] for e in starts] != [1]:
        failures.append(f"level_start: {starts}")
    if len(rounds) != 1 or rounds[0]["attempt"] != 1:
        failures.append(f"the round line: {rounds}")
    run = [(e["frame"], e["event"]) for e in events if e.get("event") in ("pickup", "hit", "finish", "round")]
    if not run or run != [(e["frame"], e["event"]) for e in alone
                          if e.get("event") in ("pickup", "hit", "finish", "round")]:
        failures.append(f"the run is not the press-alone run: {run}")
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    try:
        muted = db.execute("SELECT value FROM prefs WHERE key='Muted'").fetchone()
    finally:
        db.close()
    if muted is None or muted[0] != "1":
        failures.append(f"the tap did not reach the mute button (stored {muted})")
    print(f"OnPlay at {plays}, level_start {[(e['frame'], e['attempt']) for e in starts]}, "
          f"round {[(r['outcome'], r['attempt']) for r in rounds]}, run {run}, Muted {muted}")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
