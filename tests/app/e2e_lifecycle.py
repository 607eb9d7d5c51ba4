#!/usr/bin/env python3
"""Runs the program headless and checks the round lifecycle through its trace and store."""
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

dogrun = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, data_dir):
    out = subprocess.run([dogrun, "--headless", "--data-dir", data_dir, "--trace", "-"] + args,
                         capture_output=True, text=True, timeout=60)
    lines = [json.loads(line) for line in out.stdout.splitlines() if line.strip()]
    return out.returncode, lines


with tempfile.TemporaryDirectory() as data:
    # Two whole rounds, then a fresh process that must continue from the stored level.
    code, trace = run(["--levels", "2"], data)
    check(code == 0, f"exit status {code}")
    raises = [(e["frame"], e["channel"]) for e in trace if e["event"] == "raise"]
    first_round = [c for _, c in raises][:8]
    check(first_round == ["OnAwake", "OnLoad", "OnLoadComplete", "OnStart", "OnPlay", "OnWin",
                          "OnEnd", "OnReset"], f"first round order {first_round}")
    frames = {c: f for f, c in raises[:7]}
    check(frames.get("OnAwake") == 1 and frames.get("OnLoad") == 1, f"init frames {frames}")
    check(frames.get("OnLoadComplete") == 2 and frames.get("OnStart") == 3, f"init frames {frames}")
    check(frames["OnEnd"] - frames["OnWin"] == 72, "OnEnd must come 1.2 s (72 frames) after OnWin")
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

    code, trace = run(["--frames", "5"], data)
    loads = [e["payload"]["int"] for e in trace if e.get("channel") == "OnLoad"]
    check(loads == [3], f"a new run starts at the stored level, got {loads}")

    # A broken stored record must not stop the game: it is kept aside and play starts afresh.
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    db.execute("UPDATE prefs SET value='{not json' WHERE key='DogRunSave'")
    db.commit()
    db.close()
    code, trace = run(["--frames", "5"], data)
    check(code == 0, "starts with a corrupt record")
    errors = [e["text"] for e in trace if e["event"] == "log" and e["level"] == "error"]
    check(any("DogRunSave" in t and "unreadable" in t for t in errors), f"errors {errors}")
    loads = [e["payload"]["int"] for e in trace if e.get("channel") == "OnLoad"]
    check(loads == [1], f"starts afresh, got {loads}")
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    kept = db.execute("SELECT value FROM prefs WHERE key='DogRunSave.corrupt'").fetchone()
    db.close()
    check(kept == ("{not json",), f"corrupt text kept: {kept}")

# Bad arguments exit 2 with a usage message.
bad = subprocess.run([dogrun, "--frames", "zero"], capture_output=True, text=True, timeout=30)
check(bad.returncode == 2 and "usage:" in bad.stderr, "bad arguments exit 2 with usage")

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("round lifecycle end to end: ok")
