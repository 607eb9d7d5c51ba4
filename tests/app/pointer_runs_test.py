#!/usr/bin/env python3
"""Rounds played from pointer scripts on small test levels.

Each case copies the shipped content, replaces level 1 with a short test level, starts the
program in the game scene with a pointer script (a press at frame 10, then the moves the
case needs) and reads the trace:

  ball      a ball in the dog's lane and no bone: the hit loses the run at once, the stored
            level stays 1
  hand      the dog runs into a petting hand: the hand scores hearts, and the run is won
  no bones  a clean run to the finish with nothing collected loses at the tower

Usage: pointer_runs_test.py DOGRUN CONTENT
"""
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
PRESS_FRAME = 10
SPEED = 10.0  # units per second, the dog's forward speed in the shipped content


def piece(template, x, z, y=0.0, name=None):
    return {"template": template, "name": name or os.path.basename(template),
            "position": [x, y, z]}


def level(pieces, finish_z):
    return {"name": "Test Level", "children": [
        {"name": "Track"}, *pieces,
        {"name": "Finish", "position": [0, 0, finish_z]}]}


CASES = {
    "ball": dict(pieces=[piece("templates/Ball", 0, 8, y=1)], finish=60, moves=[]),
    "hand": dict(pieces=[piece("templates/Bone", 0, 5), piece("templates/hands/HandRight", 0, 15)],
                 finish=60, moves=[]),
    "no bones": dict(pieces=[], finish=30, moves=[(60, 600), (90, 540)]),
}


def run(work, name, case):
    folder = os.path.join(work, name.replace(" ", "_"))
    shutil.copytree(content, folder)
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "w") as f:
        json.dump(level(case["pieces"], case["finish"]), f)
    script = os.path.join(folder, "press.jsonl")
    with open(script, "w") as f:
        f.write(json.dumps({"frame": PRESS_FRAME, "pointer": "down", "x": 540, "y": 600}) + "\n")
        for frame, x in case["moves"]:
            f.write(json.dumps({"frame": frame, "pointer": "move", "x": x, "y": 600}) + "\n")
    data = folder + "-store"
    os.makedirs(data)
    out = subprocess.run([dogrun, "--headless", "--scene", "1", "--levels", "1", "--content", folder,
                          "--data-dir", data, "--input", script, "--trace", "-"],
                         capture_output=True, text=True, timeout=60)
    events = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
    return out, events, data


def stored_level(data):
    """The "Level" of the stored record, or None before the first save."""
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    try:
        row = db.execute("SELECT value FROM prefs WHERE key='DogRunSave'").fetchone()
    finally:
        db.close()
    if row is None:
        return None
    return next((v["int"] for v in json.loads(row[0])["saves"] if v["name"] == "Level"), None)


def frame_of(events, kind, name):
    for e in events:
        if e.get("event") == kind and (e.get("channel") == name or e.get("name") == name):
            return e["frame"]
    return None


def hearts(events):
    for e in events:
        m = re.search(r"with (\d+) hearts?", e.get("text", "")) if e.get("event") == "log" else None
        if m:
            return int(m.group(1))
    return None


failures = []
work = tempfile.mkdtemp()
try:
    for name, case in CASES.items():
        out, events, data = run(work, name, case)
        problems = []
        if out.returncode != 0:
            problems.append(f"exit status {out.returncode}: {out.stderr.strip()[-800:]}")
        problems += ["error logged: " + e["text"] for e in events
                     if e.get("event") == "log" and e.get("level") == "error"]
        play = frame_of(events, "raise", "OnPlay")
        lose = frame_of(events, "raise", "OnLose")
        win = frame_of(events, "raise", "OnWin")
        if play is None:
            problems.append("the press did not start the run")
        elif name == "ball":
            # The ball is 8 units ahead: met after about 0.8 s, lost there and then.
            if lose is None or win is not None:
                problems.append(f"expected a loss, got OnLose {lose}, OnWin {win}")
            elif lose - play > 0.8 * 60 + 20:
                problems.append(f"the loss came {lose - play} frames after the start, not at the hit")
            if frame_of(events, "analytics", "level_fail") is None:
                problems.append("no level_fail")
            if stored_level(data) not in (None, 1):
                problems.append(f"the stored level moved to {stored_level(data)} after a loss")
        elif name == "hand":
            if win is None:
                problems.append("the run through the hand was not won")
            count = hearts(events)
            if count is None or count < 3:
                problems.append(f"the hand scored {count} hearts (one bone and a hand should give several)")
        elif name == "no bones":
            reach = play + case["finish"] / SPEED * 60
            if lose is None or win is not None:
                problems.append(f"expected a loss at the tower, got OnLose {lose}, OnWin {win}")
            elif lose < reach:
                problems.append(f"lost at frame {lose}, before the dog could reach the finish ({reach:.0f})")
            if stored_level(data) not in (None, 1):
                problems.append(f"the stored level moved to {stored_level(data)} after a loss")
        failures += [f"{name}: {p}" for p in problems]
        print(f"{name}: OnPlay {play}, OnLose {lose}, OnWin {win}, hearts {hearts(events)}")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("pointer runs: all cases behaved")
