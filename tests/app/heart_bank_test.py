#!/usr/bin/env python3
"""The heart bank end to end: the real program, run again and again on one data folder.

A short test level replaces level 1: three bones in the dog's lane, then the finish. Played
with a press held still (the dog runs straight), it is won at tower marker 3 of 9, whose
multiplier is x2, so each win banks the round's 3 hearts (one per bone) twice over: 6.

  first run     a record made before the bank existed (only "Level") reads as a bank of 0,
                with no error; the win stores "Hearts" 6 beside the level's advance
  second run    the bank survived the restart: 6 more, 12
  a loss        a test level with a ball in the lane and no bone: lost, the bank stays 12
                and the level's best (100 from the wins) is kept; on a fresh store the
                loss banks nothing and stores its share of the track as the best
  the title     shows the stored bank without touching the record

Usage: heart_bank_test.py DOGRUN CONTENT
"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
KEY = "DogRunSave"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def piece(template, x, z, y=0.0):
    return {"template": template, "name": os.path.basename(template), "position": [x, y, z]}


def test_content(work, name, pieces, finish):
    folder = os.path.join(work, name)
    shutil.copytree(content, folder)
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "w") as f:
        json.dump({"name": "Test Level", "children": [
            {"name": "Track"}, *pieces, {"name": "Finish", "position": [0, 0, finish]}]}, f)
    return folder


def run(folder, data, args):
    script = os.path.join(folder, "press.jsonl")
    with open(script, "w") as f:
        f.write(json.dumps({"frame": 10, "pointer": "down", "x": 540, "y": 600}) + "\n")
    out = subprocess.run([dogrun, "--headless", "--content", folder, "--data-dir", data,
                          "--input", script, "--trace", "-", *args],
                         capture_output=True, text=True, timeout=60)
    events = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
    check(out.returncode == 0, f"{args}: exit status {out.returncode}: {out.stderr.strip()[-600:]}")
    errors = [e["text"] for e in events if e.get("event") == "log" and e.get("level") == "error"]
    check(not errors, f"{args}: errors logged: {errors}")
    return events


def record(data):
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    try:
        row = db.execute("SELECT value FROM prefs WHERE key=?", (KEY,)).fetchone()
    finally:
        db.close()
    return {v["name"]: v["int"] for v in json.loads(row[0])["saves"]} if row else {}


def outcome(events):
    ends = [e["channel"] for e in events if e.get("event") == "raise" and e["channel"] in ("OnWin", "OnLose")]
    return ends[0] if ends else None


work = tempfile.mkdtemp()
try:
    data = os.path.join(work, "store")
    os.makedirs(data)
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)")
    db.execute("INSERT INTO prefs VALUES(?, ?)", (KEY, '{"saves":[{"name":"Level","type":2,"bool":false,'
                                                    '"float":0.0,"int":1,"string":""}]}'))
    db.commit()
    db.close()

    bones = test_content(work, "bones", [piece("templates/Bone", 0, z) for z in (5, 7.5, 10)], 40)
    game = ["--scene", "1", "--level", "1", "--levels", "1"]

    events = run(bones, data, game)
    check(outcome(events) == "OnWin", f"first run: {outcome(events)}, not a win")
    stored = record(data)
    check(stored.get("Hearts") == 6, f"first run: the bank reads {stored.get('Hearts')}, not 0 + 3 x2 = 6")
    check(stored.get("Level") == 2, f"first run: the level advanced to {stored.get('Level')}, not 2")

    events = run(bones, data, game)
    check(outcome(events) == "OnWin", f"second run: {outcome(events)}, not a win")
    check(record(data).get("Hearts") == 12, f"second run: the bank reads {record(data).get('Hearts')}, not 12")

    ball = test_content(work, "ball", [piece("templates/Ball", 0, 8, y=1)], 60)
    events = run(ball, data, game)
    check(outcome(events) == "OnLose", f"the ball run: {outcome(events)}, not a loss")
    stored = record(data)
    check(stored.get("Hearts") == 12, f"a loss changed the bank to {stored.get('Hearts')}")
    check(stored.get("Best 1") == 100, f"a loss lowered the level's best to {stored.get('Best 1')}")

    fresh = os.path.join(work, "fresh")
    os.makedirs(fresh)
    run(ball, fresh, game)
    stored = record(fresh)
    check("Hearts" not in stored, f"a lost first round banked {stored.get('Hearts')}")
    check(0 < stored.get("Best 1", 0) < 100, f"a lost first round stored the best {stored.get('Best 1')}")

    before = record(data)
    run(bones, data, ["--frames", "5"])
    check(record(data) == before, "the title changed the record")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("heart bank: a record without a bank reads 0; 6 after a win, 12 after a restart and a win, "
      "12 after a loss")
