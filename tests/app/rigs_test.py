#!/usr/bin/env python3
"""Smoke test of the content rigs: the dog and a few level pieces in the game scene.

Copies the shipped content, replaces level 1 with a short stretch of level pieces ahead of the
scene's dog, presses at frame 10 and holds (steering a little), and checks that the
run logs no error.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

dogrun = sys.argv[1]
content = sys.argv[2]


def piece(template, name, x, z, **more):
    o = {"template": template, "name": name, "position": [x, 0, z]}
    o.update(more)
    return o


def rig_content(folder, pieces):
    """The shipped content with level 1 replaced by `pieces` (the scene has the dog)."""
    shutil.copytree(content, folder)
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "w") as f:
        json.dump({"name": "Rig Level", "children": [{"name": "Track"}] + pieces}, f)


# The dog runs about 18 units in the 110 frames after the press: a bone line straight ahead, a
# dropping after it, obstacles off to the sides, a hand; a tunnel and the finish further on.
LEVEL = [
    piece("templates/Bone", "Bone 1", 0, 4),
    piece("templates/Bone", "Bone 2", 0, 6),
    piece("templates/Bone", "Bone 3", 0, 8),
    piece("templates/Poop", "Poop", 0, 10),
    piece("templates/Ball", "Ball", 4, 9, position=[4, 1, 9]),
    piece("templates/Hydrant", "Hydrant", -4.2, 9),
    piece("templates/hands/HandRight", "Hand", 0, 16),
    piece("templates/Pipe", "Pipe", 3.5, 24),
    piece("templates/tunnel/Entry", "Tunnel Mouth", 0, 30),
    piece("templates/tunnel/Tunnel", "Tunnel 1", 0, 32),
    piece("templates/tunnel/OuterRing", "Ring 1", 0, 33),
    piece("templates/tunnel/TunnelWallLeft", "Tunnel Wall", 0, 36),
    piece("templates/tunnel/SideWallRight", "Side Wall", -2, 40, scale=[1, 1, 6]),
    piece("templates/tunnel/TunnelExit", "Tunnel Exit", 0, 44),
    {"name": "Finish", "position": [0, 0, 60]},
]
# A ball in the lane and no bones: the hit loses the run.
BALL_AHEAD = [piece("templates/Ball", "Ball", 0, 6, position=[0, 1, 6]),
              {"name": "Finish", "position": [0, 0, 60]}]


def pointer_script(path):
    with open(path, "w") as f:
        f.write(json.dumps({"frame": 10, "pointer": "down", "x": 540, "y": 700}) + "\n")
        for i, frame in enumerate(range(12, 110, 4)):
            x = 540 + 120 * (1 if (i // 6) % 2 == 0 else -1) * ((i % 6) / 6.0)
            f.write(json.dumps({"frame": frame, "pointer": "move", "x": x, "y": 700}) + "\n")


def run(work, name, pieces):
    """Runs 120 frames of the game scene with `pieces` added; returns the trace and failures."""
    game = os.path.join(work, name)
    rig_content(game, pieces)
    script = os.path.join(work, name + "-press.jsonl")
    pointer_script(script)
    data = os.path.join(work, name + "-data")
    os.makedirs(data)
    out = subprocess.run([dogrun, "--headless", "--scene", "1", "--frames", "120", "--content", game,
                          "--data-dir", data, "--input", script, "--trace", "-"],
                         capture_output=True, text=True, timeout=25)
    lines = []
    for line in out.stdout.splitlines():
        if line.strip():
            try:
                lines.append(json.loads(line))
            except json.JSONDecodeError:
                pass
    failures = []
    if out.returncode != 0:
        failures.append(f"{name}: exit status {out.returncode}: {out.stderr.strip()[-2000:]}")
    for e in lines:
        if e.get("event") == "log" and e.get("level") == "error":
            failures.append(f"{name}, frame {e.get('frame')}: error logged: {e.get('text')}")
        if e.get("event") == "log" and e.get("level") == "warning":
            print(f"{name}, warning, frame {e.get('frame')}: {e.get('text')}")
    if not any(l.get("event") == "summary" for l in lines):
        failures.append(f"{name}: no summary line in the trace")
    return lines, failures


def raised(lines, channel):
    return any(l.get("event") == "raise" and l.get("channel") == channel for l in lines)


work = tempfile.mkdtemp()
try:
    failures = []
    level, found = run(work, "level", LEVEL)
    failures += found
    if not raised(level, "OnPlay"):
        failures.append("level: the press at frame 10 did not start the round")
    if raised(level, "OnLose"):
        failures.append("level: the run was lost on a clean line")
    lost, found = run(work, "ball", BALL_AHEAD)
    failures += found
    if not raised(lost, "OnLose"):
        failures.append("ball: a ball in the lane with no bones did not lose the run")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"rigs: {len(level)} + {len(lost)} trace lines, no errors")
finally:
    shutil.rmtree(work, ignore_errors=True)
