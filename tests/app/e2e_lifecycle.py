#!/usr/bin/env python3
"""Runs the program headless and checks the round lifecycle through its trace and store."""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

dogrun = sys.argv[1]
content = sys.argv[2]
failures = []


def load_json_with_comments(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def stand_in_content(folder):
    """A copy of the shipped content whose game scene ends each round on its own."""
    shutil.copytree(content, folder)
    scene_path = os.path.join(folder, "scenes", "game.json")
    scene = load_json_with_comments(scene_path)
    scene["objects"].append({"name": "Stand-in Player",
                             "components": [{"type": "StandInPlayer", "playFrames": 90}]})
    with open(scene_path, "w") as f:
        json.dump(scene, f)


def taps(path, first=2, every=20, until=3000):
    """A tap every `every` frames: through the title's button, then on each round's start control."""
    with open(path, "w") as f:
        for frame in range(first, until, every):
            f.write(json.dumps({"frame": frame, "pointer": "down", "x": 540, "y": 576}) + "\n")
            f.write(json.dumps({"frame": frame + 2, "pointer": "up", "x": 540, "y": 576}) + "\n")


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, data_dir):
    out = subprocess.run([dogrun, "--headless", "--data-dir", data_dir, "--trace", "-",
                          "--content", game, "--input", script] + args,
                         capture_output=True, text=True, timeout=60)
    lines = [json.loads(line) for line in out.stdout.splitlines() if line.strip()]
    return out.returncode, lines


work = tempfile.mkdtemp()
game = os.path.join(work, "content")
stand_in_content(game)
script = os.path.join(work, "taps.jsonl")
taps(script)

with tempfile.TemporaryDirectory() as data:
    # Two whole rounds, then a fresh process that must continue from the stored level.
    code, trace = run(["--levels", "2"], data)
    check(code == 0, f"exit status {code}")
    raises = [(e["frame"], e["channel"]) for e in trace if e["event"] == "raise"]
    first_round = [c for _, c in raises][:7]
    check(first_round == ["OnAwake", "OnLoad", "OnLoadComplete", "OnStart", "OnPlay", "OnWin",
                          "OnEnd"], f"first round order {first_round}")
    frames = {c: f for f, c in raises[:7]}
    # The title's button is tapped in frames 2-4; the game scene loads at the end of frame 4.
    check(frames.get("OnAwake") == 5 and frames.get("OnLoad") == 5, f"init frames {frames}")
    check(frames.get("OnLoadComplete") == 6 and frames.get("OnStart") == 7, f"init frames {frames}")
    check(frames["OnEnd"] - frames["OnWin"] == 72, "OnEnd must come 1.2 s (72 frames) after OnWin")
    levels = [e["asset"] for e in trace if e["event"] == "level"]
    check(levels[:2] == ["Levels/1", "Levels/2"], f"levels instantiated {levels}")
    loads = [e["payload"]["int"] for e in trace if e.get("channel") == "OnLoad"]
    check(loads[:2] == [1, 2], f"stored level per round {loads}")
    summary = trace[-1]
    check(summary["event"] == "summary" and summary["rounds"] == 2 and summary["won"] == 2,
          f"summary {summary}")
    check(not [e for e in trace if e["event"] == "log" and e["level"] == "error"],
          "no errors in a clean run")

    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    record = json.loads(db.execute("SELECT value FROM prefs WHERE key='DogRunSave'").fetchone()[0])
    db.close()
    check([v["int"] for v in record["saves"] if v["name"] == "Level"] == [3],
          f"stored record {record}")

    code, trace = run(["--frames", "10", "--scene", "1"], data)
    loads = [e["payload"]["int"] for e in trace if e.get("channel") == "OnLoad"]
    check(loads == [3], f"a new run starts at the stored level, got {loads}")

    # A broken stored record must not stop the game: it is kept aside and play starts afresh.
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    db.execute("UPDATE prefs SET value='{not json' WHERE key='DogRunSave'")
    db.commit()
    db.close()
    code, trace = run(["--frames", "10", "--scene", "1"], data)
    check(code == 0, "starts with a corrupt record")
    errors = [e["text"] for e in trace if e["event"] == "log" and e["level"] == "error"]
    check(any("DogRunSave" in t and "unreadable" in t for t in errors), f"errors {errors}")
    loads = [e["payload"]["int"] for e in trace if e.get("channel") == "OnLoad"]
    check(loads == [1], f"starts afresh, got {loads}")
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    kept = db.execute("SELECT value FROM prefs WHERE key='DogRunSave.corrupt'").fetchone()
    db.close()
    check(kept == ("{not json",), f"corrupt text kept: {kept}")

# The content check names each problem with its file and JSON path and exits non-zero.
broken = os.path.join(work, "broken")
shutil.copytree(content, broken)
with open(os.path.join(broken, "data", "GameData.json"), "w") as f:
    f.write('{"type": "GameData", "fileName": "DogRunSave", "endDelay": "two"}')
os.remove(os.path.join(broken, "Levels", "3.json"))
out = subprocess.run([dogrun, "--check-content", "--content", broken], capture_output=True,
                     text=True, timeout=60)
check(out.returncode != 0, "a broken content folder fails the check")
check('content/data/GameData.json: /endDelay: expected a number, got "two"' in out.stderr,
      f"check names the bad field: {out.stderr}")
check("Level 3" in out.stderr, f"check names the missing level: {out.stderr}")
shutil.rmtree(work)

# Bad arguments exit 2 with a usage message.
bad = subprocess.run([dogrun, "--frames", "zero"], capture_output=True, text=True, timeout=30)
check(bad.returncode == 2 and "usage:" in bad.stderr, "bad arguments exit 2 with usage")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("round lifecycle end to end: ok")
