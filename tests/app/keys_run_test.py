#!/usr/bin/env python3
"""A round played from the keyboard, with a pause, from a script of key events.

The shipped content with level 1 replaced by a short empty level (the dog runs to the tower
with no bone and loses there). The same round is played twice: plain (space as the first
press), and with a pause: Escape at frame 30 pauses, Enter at frame 100 closes the panel
(the run then waits for a press), and a tap at frame 160 continues. The trace must show the
pause and the resume, no game time between them, and the round ending exactly as many
frames later as it was paused. A second pause, during the tower's rise (frames 340 to 360),
closes at once with Escape: there is nothing to steer, so no press is awaited.
--record writes the key events back.

Usage: keys_run_test.py DOGRUN CONTENT
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
PAUSE, CLOSE, CONTINUE = 30, 100, 160
RISE_PAUSE, RISE_RESUME = 340, 360  # the dog reaches the tower near frame 320 of the paused run


def key(frame, name, down):
    return {"frame": frame, "key": name, "down": down}


def run(folder, name, lines):
    script = os.path.join(folder, name + ".jsonl")
    with open(script, "w") as f:
        f.write("".join(json.dumps(l) + "\n" for l in lines))
    data = os.path.join(folder, name + "-store")
    os.makedirs(data)
    record = os.path.join(folder, name + "-record.jsonl")
    out = subprocess.run([dogrun, "--headless", "--scene", "1", "--levels", "1", "--content", folder,
                          "--data-dir", data, "--input", script, "--record", record, "--trace", "-"],
                         capture_output=True, text=True, timeout=60)
    events = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
    with open(record) as f:
        recorded = [json.loads(l) for l in f if l.strip()]
    return out, events, recorded


def first(events, **match):
    return next((e for e in events if all(e.get(k) == v for k, v in match.items())), None)


failures = []
work = tempfile.mkdtemp()
try:
    folder = os.path.join(work, "content")
    shutil.copytree(content, folder)
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "w") as f:
        json.dump({"name": "Test Level", "children": [
            {"name": "Track"}, {"name": "Finish", "position": [0, 0, 30]}]}, f)
    start = [key(10, " ", True), key(12, " ", False)]
    pause = [key(PAUSE, "Escape", True), key(PAUSE + 1, "Escape", False),
             key(CLOSE, "Enter", True), key(CLOSE + 1, "Enter", False),
             {"frame": CONTINUE, "pointer": "down", "x": 540, "y": 600},
             {"frame": CONTINUE + 2, "pointer": "up", "x": 540, "y": 600},
             key(RISE_PAUSE, "Escape", True), key(RISE_PAUSE + 1, "Escape", False),
             key(RISE_RESUME, "Escape", True), key(RISE_RESUME + 1, "Escape", False)]
    plain_out, plain, _ = run(folder, "plain", start)
    paused_out, paused, recorded = run(folder, "paused", start + pause)
    for name, out, events in (("plain", plain_out, plain), ("paused", paused_out, paused)):
        if out.returncode != 0:
            failures.append(f"{name}: exit status {out.returncode}: {out.stderr.strip()[-800:]}")
        failures += [f"{name}: error logged: {e['text']}" for e in events
                     if e.get("event") == "log" and e.get("level") == "error"]
        play = first(events, event="raise", channel="OnPlay")
        if not play or play["frame"] != 10:
            failures.append(f"{name}: space did not start the run at frame 10: {play}")
    pauses = [e for e in paused if e.get("event") == "pause"]
    resumes = [e for e in paused if e.get("event") == "resume"]
    p, r = (pauses or [None])[0], (resumes or [None])[0]
    if [e["frame"] for e in pauses[1:]] != [RISE_PAUSE] or \
            [e["frame"] for e in resumes[1:]] != [RISE_RESUME]:
        failures.append(f"the pause during the rise: {pauses[1:]}, {resumes[1:]}")
    if not p or p["frame"] != PAUSE:
        failures.append(f"no pause at frame {PAUSE}: {p}")
    if not r or r["frame"] != CONTINUE:
        failures.append(f"no resume at frame {CONTINUE} (the closed panel waits for a press): {r}")
    if p and r and abs(r["time"] - p["time"] - 1 / 60) > 1e-9:
        failures.append(f"game time moved while paused: {p['time']} then {r['time']}")
    end_plain = first(plain, event="raise", channel="OnLose")
    end_paused = first(paused, event="raise", channel="OnLose")
    if not end_plain or not end_paused:
        failures.append(f"the rounds did not end at the tower: {end_plain}, {end_paused}")
    elif end_paused["frame"] - end_plain["frame"] != CONTINUE - PAUSE + RISE_RESUME - RISE_PAUSE:
        failures.append(f"paused {CONTINUE - PAUSE + RISE_RESUME - RISE_PAUSE} frames, but the end came "
                        f"{end_paused['frame'] - end_plain['frame']} frames later")
    elif abs(end_paused["time"] - end_plain["time"]) > 1e-9:
        failures.append(f"the end came at game time {end_paused['time']}, not {end_plain['time']}")
    if key(PAUSE, "Escape", True) not in recorded:
        failures.append(f"--record did not write the key events: {recorded[:4]}")
    print(f"pause {p}, resume {r}, ends {end_plain and end_plain['frame']} and "
          f"{end_paused and end_paused['frame']}")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
