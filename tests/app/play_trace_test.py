#!/usr/bin/env python3
"""The run's play events in the trace, on small test levels.

Each case copies the shipped content, replaces level 1 with a short test level, presses at
frame 10 in the game scene, holds still, and reads the trace's play lines:

  course  three bones, a dropping, a tunnel, a petting hand, the tower: three pickups, a hit of
          the dropping (3 bones before, 2 after), the tunnel entered and left, the hand entered
          and left with hearts, the finish with 2 bones, and a won round line
  ball    a ball in the lane and no bone: a hit with 0 before and after, no finish, a lost
          round line

Usage: play_trace_test.py DOGRUN CONTENT
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
PLAY = ("pickup", "hit", "hand_entered", "hand_left", "tunnel_entered", "tunnel_left", "finish", "round")


def piece(template, x, z, y=0.0):
    return {"template": template, "name": os.path.basename(template) + f" {z}", "position": [x, y, z]}


CASES = {
    "course": ([piece("templates/Bone", 0, 5), piece("templates/Bone", 0, 7), piece("templates/Bone", 0, 9),
                piece("templates/Poop", 0, 14),
                piece("templates/tunnel/Entry", 0, 26), piece("templates/tunnel/Tunnel", 0, 28),
                piece("templates/tunnel/TunnelExit", 0, 34),
                piece("templates/hands/HandRight", 0, 46)], 70),
    "ball": ([piece("templates/Ball", 0, 8, y=1)], 40),
}


def run(work, name, pieces, finish):
    folder = os.path.join(work, name)
    shutil.copytree(content, folder)
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "w") as f:
        json.dump({"name": "Test Level", "children": [{"name": "Track"}, *pieces,
                                                      {"name": "Finish", "position": [0, 0, finish]}]}, f)
    script = os.path.join(folder, "press.jsonl")
    with open(script, "w") as f:
        f.write(json.dumps({"frame": 10, "pointer": "down", "x": 540, "y": 600}) + "\n")
    data = folder + "-store"
    os.makedirs(data)
    out = subprocess.run([dogrun, "--headless", "--scene", "1", "--levels", "1", "--content", folder,
                          "--data-dir", data, "--input", script, "--trace", "-"],
                         capture_output=True, text=True, timeout=60)
    return out, [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]


def without_clock(e):
    return {k: v for k, v in e.items() if k not in ("frame", "time")}


failures = []
work = tempfile.mkdtemp()
try:
    for name, (pieces, finish) in CASES.items():
        out, events = run(work, name, pieces, finish)
        problems = []
        if out.returncode != 0:
            problems.append(f"exit status {out.returncode}: {out.stderr.strip()[-800:]}")
        play = [e for e in events if e.get("event") in PLAY]
        seen = [without_clock(e) for e in play]
        raises = [e["channel"] for e in events if e.get("event") == "raise"]
        logged = next((int(m.group(1)) for e in events if e.get("event") == "log"
                       for m in [re.search(r"with (\d+) hearts", e["text"])] if m), None)
        rounds = [e for e in play if e["event"] == "round"]
        # The round line comes straight after the OnEnd raise, before the summary.
        order = [e.get("channel", e["event"]) for e in events if e.get("event") in ("raise", "round", "summary")]
        if order[-3:] != ["OnEnd", "round", "summary"]:
            problems.append(f"the round line is not between OnEnd and the summary: {order[-3:]}")
        if name == "course":
            hands = [e for e in seen if e["event"].startswith("hand_")]
            expected = [
                {"event": "pickup", "kind": "bone", "bones": 1},
                {"event": "pickup", "kind": "bone", "bones": 2},
                {"event": "pickup", "kind": "bone", "bones": 3},
                {"event": "hit", "kind": "dropping", "bones": 3, "after": 2},
                {"event": "tunnel_entered"},
                {"event": "tunnel_left"},
                *hands,
                {"event": "finish", "bones": 2, "point": 2, "points": 10},
                {"event": "round", "level": 1, "attempt": 1, "outcome": "win", "bones": 2, "point": 2,
                 "points": 10, "hits": 1, "hearts": logged, "frames": rounds[0]["frames"] if rounds else None},
            ]
            if [h["event"] for h in hands] != ["hand_entered", "hand_left"] or \
                    not hands[0]["hearts"] < hands[1]["hearts"] <= (logged or 0):
                problems.append(f"the hand: {hands} (the round's hearts: {logged})")
            if seen != expected:
                problems.append("play lines:\n    " + "\n    ".join(map(json.dumps, seen)))
            finish_frame = next((e["frame"] for e in play if e["event"] == "finish"), 0)
            if rounds and not (0 < rounds[0]["frames"] < rounds[0]["frame"]) or finish_frame >= rounds[0]["frame"]:
                problems.append(f"the round's frames {rounds[0]['frames']} (ended at {rounds[0]['frame']})")
        else:
            expected = [
                {"event": "hit", "kind": "ball", "bones": 0, "after": 0},
                {"event": "round", "level": 1, "attempt": 1, "outcome": "lose", "bones": 0, "point": 0,
                 "points": 10, "hits": 1, "hearts": 0, "frames": rounds[0]["frames"] if rounds else None},
            ]
            if seen != expected:
                problems.append("play lines:\n    " + "\n    ".join(map(json.dumps, seen)))
        # The trace's other lines are as before: the round's channels and its analytics.
        for channel in ("OnAwake", "OnLoad", "OnStart", "OnPlay", "OnEnd"):
            if channel not in raises:
                problems.append(f"no {channel} raise")
        failures += [f"{name}: {p}" for p in problems]
        print(f"{name}: " + ", ".join(e["event"] for e in play))
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
