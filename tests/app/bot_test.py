#!/usr/bin/env python3
"""The autopilot end to end: `dogrun --headless --bot` plays every level from the title.

It runs as many rounds as the game scene's level manager counts levels, from a fresh store,
and reads the trace: each round must go OnAwake, OnLoad (the round's level), OnLoadComplete,
OnStart, OnPlay, level_start, OnWin, level_complete, OnEnd, and the stored "Level" must have
moved on by one per round. Then:
  - the pointer script it recorded (--record), replayed with --input, plays the same game
    frame for frame (the autopilot acts through the pointer only);
  - on a level it cannot win it loses, says what it ran into, and retries from the lose panel;
  - a round that cannot end (a dog that does not run) is reported as stuck, exit non-zero;
  - --bot with --input is a usage error.
Prints frames and CPU time per frame of the autopilot's run and of the replay.

Levels that have no bone in them yet (still being written) cannot be won; the test then plays
small levels of its own in a copy of the content, and says so.

Usage: bot_test.py DOGRUN CONTENT
"""
import json
import os
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
STUCK_FRAMES = 6000
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def load(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def level_count(folder):
    for o in load(os.path.join(folder, "scenes", "game.json"))["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "LevelManager":
                return c["levelCount"]
    raise SystemExit("the game scene has no LevelManager")


def level_template(folder, n):
    asset = load(os.path.join(folder, "Levels", f"{n}.json"))
    return os.path.join(folder, asset["levelTemplate"]["template"] + ".json")


def has_bones(path):
    with open(path) as f:
        return '"templates/Bone"' in f.read()


def piece(template, x, z, y=0.0):
    return {"template": template, "name": os.path.basename(template) + f" {x} {z}",
            "position": [x, y, z]}


def own_level(n):
    """A short level with every kind of piece the autopilot must deal with."""
    bones = [piece("templates/Bone", 0, z) for z in (12, 14.5, 17)]
    bones += [piece("templates/Bone", -3, z) for z in (40, 42.5, 45)]
    bones += [piece("templates/Bone", 3, z) for z in (70, 72.5)]
    hazards = [piece("templates/Ball", 0, 30, y=1), piece("templates/Poop", -3, 36),
               piece("templates/Hydrant", 2.5, 55), piece("templates/Pipe", -2, 55),
               piece("templates/hands/HandRight", 0, 88)]
    return {"name": f"Level {n}", "children": [{"name": "Track"}, *bones, *hazards,
                                               {"name": "Finish", "position": [0, 0, 110]}]}


def playable_content(work):
    """The shipped content, or a copy with levels of the test's own where one has no bone."""
    count = level_count(content)
    missing = [n for n in range(1, count + 1) if not has_bones(level_template(content, n))]
    if not missing:
        return content, count
    print(f"bot: levels {missing} have no bones yet; playing the test's own levels there")
    folder = os.path.join(work, "content")
    shutil.copytree(content, folder)
    for n in missing:
        with open(level_template(folder, n), "w") as f:
            json.dump(own_level(n), f)
    return folder, count


def run(args, data, timeout=900):
    """Runs the program headless; returns the exit status, the trace and the CPU seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run([dogrun, "--headless", "--data-dir", data, "--trace", "-"] + args,
                         capture_output=True, text=True, timeout=timeout)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    trace = []
    for line in out.stdout.splitlines():
        try:
            trace.append(json.loads(line))
        except json.JSONDecodeError:
            failures.append(f"not a trace line: {line[:200]}")
    if out.stderr.strip():
        print(out.stderr.strip()[-2000:])
    return out.returncode, trace, cpu


ROUND_EVENTS = {"OnAwake", "OnLoad", "OnLoadComplete", "OnStart", "OnPlay", "OnWin", "OnLose",
                "OnEnd", "level_start", "level_complete", "level_fail"}


def rounds_of(trace):
    """The round events as (name, level) pairs, one list per round (split at OnAwake)."""
    rounds = []
    for e in trace:
        if e["event"] == "raise" and e["channel"] in ROUND_EVENTS:
            name, level = e["channel"], e.get("payload", {}).get("int")
        elif e["event"] == "analytics" and e["name"] in ROUND_EVENTS:
            name, level = e["name"], e["level"]
        else:
            continue
        if name == "OnAwake":
            rounds.append([])
        if rounds:
            rounds[-1].append((name, level))
    return rounds


def moments(trace):
    """What a replay must reproduce: every raise, analytics event, level and summary."""
    return [e for e in trace if e["event"] in ("raise", "analytics", "level", "summary")]


def per_frame(cpu, trace):
    frames = trace[-1]["frames"] if trace and trace[-1]["event"] == "summary" else 0
    return frames, (1000.0 * cpu / frames if frames else 0.0)


work = tempfile.mkdtemp()
try:
    game, count = playable_content(work)
    data = os.path.join(work, "store")
    os.makedirs(data)
    record = os.path.join(work, "bot.jsonl")
    code, trace, cpu = run(["--bot", "--levels", str(count), "--content", game,
                            "--record", record], data)
    check(code == 0, f"the autopilot's run exited with {code}")
    errors = [e["text"] for e in trace if e["event"] == "log" and e["level"] == "error"]
    check(not errors, f"errors logged: {errors}")
    summary = trace[-1] if trace else {}
    check(summary.get("event") == "summary" and summary.get("rounds") == count and
          summary.get("won") == count, f"every level won: {summary}")
    rounds = rounds_of(trace)
    check(len(rounds) == count, f"{len(rounds)} rounds started, expected {count}")
    for n, events in enumerate(rounds, start=1):
        expected = [("OnAwake", None), ("OnLoad", n), ("OnLoadComplete", n), ("OnStart", None),
                    ("OnPlay", None), ("level_start", n), ("OnWin", None),
                    ("level_complete", n), ("OnEnd", None)]
        check(events == expected, f"level {n}: {events}")
    frames, ms = per_frame(cpu, trace)
    print(f"bot: {count} levels in {frames} frames, {ms:.3f} ms of CPU per frame")

    # The store: the record under GameData's key, its "Level" one past the last level won.
    key = load(os.path.join(game, "data", "GameData.json"))["fileName"]
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
    db.close()
    check(row is not None, f"no stored record under {key}")
    if row:
        stored = [v["int"] for v in json.loads(row[0])["saves"] if v["name"] == "Level"]
        check(stored == [count + 1], f"stored Level {stored}, expected {count + 1}")

    # The recorded pointer, replayed, plays the same game: frame for frame the same moments.
    replay_data = os.path.join(work, "replay-store")
    os.makedirs(replay_data)
    code, replay, cpu = run(["--input", record, "--levels", str(count), "--content", game],
                            replay_data)
    check(code == 0, f"the replay exited with {code}")
    check(moments(replay) == moments(trace), "the replayed pointer script plays another game")
    frames, ms = per_frame(cpu, replay)
    print(f"replay without the autopilot: {frames} frames, {ms:.3f} ms of CPU per frame")

    # A level it cannot win, a wall of balls across the track: each round is lost at the wall,
    # the hit is in the trace, the lose panel's button plays the level again, and the store
    # keeps level 1.
    wall = os.path.join(work, "wall")
    shutil.copytree(game, wall)
    with open(level_template(wall, 1), "w") as f:
        json.dump({"name": "Wall", "children": [
            {"name": "Track"}, *[piece("templates/Ball", x, 15, y=1) for x in (-4, -2, 0, 2, 4)],
            {"name": "Finish", "position": [0, 0, 60]}]}, f)
    wall_data = os.path.join(work, "wall-store")
    os.makedirs(wall_data)
    code, trace, _ = run(["--bot", "--levels", "2", "--content", wall], wall_data)
    check(code == 0, f"the lost rounds exited with {code}")
    lost = [("OnAwake", None), ("OnLoad", 1), ("OnLoadComplete", 1), ("OnStart", None),
            ("OnPlay", None), ("level_start", 1), ("OnLose", None), ("level_fail", 1),
            ("OnEnd", None)]
    check(rounds_of(trace) == [lost, lost], f"two lost rounds of level 1: {rounds_of(trace)}")
    hits = [e["text"] for e in trace if e["event"] == "log" and "runs into" in e["text"]]
    check(len(hits) == 2 and all("Ball Obstacle" in t for t in hits), f"hits logged: {hits}")
    db = sqlite3.connect(os.path.join(wall_data, "prefs.sqlite3"))
    row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
    db.close()
    check(row is not None and [v["int"] for v in json.loads(row[0])["saves"]
                               if v["name"] == "Level"] == [1], f"the store keeps level 1: {row}")

    # A dog that does not run never reaches the finish: stuck, reported, non-zero — also when
    # a frame limit would have allowed more.
    still = os.path.join(work, "still")
    shutil.copytree(game, still)
    scene_path = os.path.join(still, "scenes", "game.json")
    scene = load(scene_path)
    player = next(o for o in scene["objects"] if o.get("name") == "Player")
    player.setdefault("components", []).append({"type": "PlayerMovement", "_moveSpeed": 0})
    with open(scene_path, "w") as f:
        json.dump(scene, f)
    still_data = os.path.join(work, "still-store")
    os.makedirs(still_data)
    code, trace, _ = run(["--bot", "--content", still, "--frames", str(2 * STUCK_FRAMES)],
                         still_data)
    check(code != 0, "a round that cannot end exits non-zero")
    stuck = [e for e in trace if e["event"] == "log" and "stuck" in e["text"]]
    check(len(stuck) == 1, f"stuck reported once: {stuck}")
    check(bool(trace) and trace[-1]["event"] == "summary" and trace[-1]["rounds"] == 0 and
          STUCK_FRAMES < trace[-1]["frames"] <= STUCK_FRAMES + 1, f"stopped when stuck: {trace[-1:]}")

    bad = subprocess.run([dogrun, "--headless", "--bot", "--input", record], capture_output=True,
                         text=True, timeout=30)
    check(bad.returncode == 2 and "usage:" in bad.stderr, "--bot with --input is a usage error")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("autopilot end to end: ok")
