#!/usr/bin/env python3
"""Renders the game's pictures offscreen into docs/images (or --out):

  title.png    the title scene
  start.png    level 1 before the first press, with the hint
  tunnel.png   the autopilot's dog inside a tunnel
  hand.png     the dog held by a petting hand, hearts flying
  finish.png   the end tower with the figure risen and confetti
  long_dog.png the autopilot's dog at its longest, a second before the finish gate
  tower.png    level 2 played hands-off (a press held still): the marker reached lit, with its
               number and heart multiplier
  win_panel.png the win panel of level 1 halfway through counting the hearts into the bank
  pause.png    the pause panel, opened with Escape a second into level 1
  landscape.png the autopilot on a 960x540 screen: the game in its portrait column

The tunnel, hand, finish and long-dog pictures come from an autopilot run of one level (--level,
default 10). The frame of each is found from the trace (the start of the run) and the level
file (where the tunnel and the hand stand, at the dog's 10 units a second), so a run that is
knocked back may show the dog a little before the spot; look at the pictures.

Usage: scripts/screenshots.py [--dogrun build/release/app/dogrun] [--out docs/images] [--level 10]
"""
import argparse
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPEED = 10.0


def load_json(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def world_z(level, predicate):
    """The world z of every object of the level template that `predicate` picks."""
    found = []

    def walk(o, z):
        z += (o.get("position") or [0, 0, 0])[2]
        if predicate(o):
            found.append(z)
        for c in o.get("children", []):
            walk(c, z)

    walk(level, 0.0)
    return sorted(found)


def store_level(data, level):
    os.makedirs(data, exist_ok=True)
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)")
    record = {"saves": [{"name": "Level", "type": 2, "bool": False, "float": 0.0, "int": level,
                         "string": ""}]}
    db.execute("INSERT OR REPLACE INTO prefs VALUES ('DogRunSave', ?)", (json.dumps(record),))
    db.commit()
    db.close()


def run(dogrun, args, data, check=True):
    out = subprocess.run([dogrun, "--headless", "--data-dir", data, "--seed", "1", *args],
                         capture_output=True, text=True, timeout=300)
    if check and out.returncode != 0:
        sys.exit(f"screenshots: {' '.join(args)}: exit {out.returncode}\n{out.stderr[-1500:]}")
    return [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dogrun", default=os.path.join(ROOT, "build/release/app/dogrun"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs/images"))
    parser.add_argument("--level", type=int, default=10)
    a = parser.parse_args()
    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        pic = lambda name: os.path.join(a.out, name)
        run(a.dogrun, ["--frames", "30", "--screenshot", pic("title.png")], os.path.join(work, "t"))
        run(a.dogrun, ["--scene", "1", "--frames", "40", "--screenshot", pic("start.png")],
            os.path.join(work, "s"))

        keys = os.path.join(work, "pause.jsonl")
        with open(keys, "w") as f:
            for frame, key, down in ((10, " ", True), (12, " ", False), (70, "Escape", True)):
                f.write(json.dumps({"frame": frame, "key": key, "down": down}) + "\n")
        run(a.dogrun, ["--scene", "1", "--input", keys, "--frames", "80", "--screen", "540x960",
                       "--screenshot", pic("pause.png")], os.path.join(work, "p"))
        run(a.dogrun, ["--scene", "1", "--bot", "--frames", "400", "--screen", "960x540",
                       "--screenshot", pic("landscape.png")], os.path.join(work, "l"))

        level_asset = load_json(os.path.join(ROOT, "content/Levels", f"{a.level}.json"))
        template = level_asset["levelTemplate"]["template"]
        level = load_json(os.path.join(ROOT, "content", template + ".json"))
        pieces = world_z(level, lambda o: o.get("template", "").endswith("tunnel/Tunnel"))
        hands = world_z(level, lambda o: "/hands/" in o.get("template", ""))
        if not pieces or not hands:
            sys.exit(f"screenshots: level {a.level} needs a tunnel and a hand")

        data = os.path.join(work, "bot")
        store_level(data, a.level)
        trace = run(a.dogrun, ["--scene", "1", "--bot", "--levels", "1", "--trace", "-"], data)
        play = next(e["frame"] for e in trace if e.get("channel") == "OnPlay")
        won = next((e["frame"] for e in trace if e.get("channel") in ("OnWin", "OnLose")), None)
        shots = {
            # The camera follows the head, well ahead of the rigs on a long dog: aim early.
            "tunnel.png": play + int((pieces[0] - 3.0) / SPEED * 60),
            "hand.png": play + int((hands[0] - 9.0) / SPEED * 60),
        }
        if won:
            shots["finish.png"] = won + 20
            # The win comes 2.6 s after the gate (0.6 s wait, 2 s rise): a second before it.
            shots["long_dog.png"] = won - 216
        for name, frame in shots.items():
            shot = os.path.join(work, name)
            store_level(shot, a.level)
            run(a.dogrun, ["--scene", "1", "--bot", "--frames", str(frame), "--screenshot",
                           pic(name)], shot)
            print(f"screenshots: {name} at frame {frame}")
        # Hands-off on level 2 reaches a middle marker: a picture of the lit one mid-tower.
        hold = os.path.join(work, "hold.jsonl")
        with open(hold, "w") as f:
            f.write(json.dumps({"frame": 5, "pointer": "down", "x": 540, "y": 960}) + "\n")
        data = os.path.join(work, "hold")
        trace = run(a.dogrun, ["--scene", "1", "--level", "2", "--input", hold, "--levels", "1",
                               "--trace", "-"], data)
        won = next((e["frame"] for e in trace if e.get("channel") == "OnWin"), None)
        if won:
            run(a.dogrun, ["--scene", "1", "--level", "2", "--input", hold, "--frames", str(won + 19),
                           "--screenshot", pic("tower.png"), "--screen", "540x960"], os.path.join(work, "tower"))
            print(f"screenshots: tower.png at frame {won + 19}")
        # The autopilot's pointer on level 1, replayed without its press of Next: the panel
        # stays, 0.4 s of pause and 0.75 s of the count in.
        script = os.path.join(work, "level1.jsonl")
        # (Recorded on the picture's screen: a script replays the same game on the screen it
        # was recorded on.)
        trace = run(a.dogrun, ["--scene", "1", "--level", "1", "--bot", "--levels", "1",
                               "--screen", "540x960", "--record", script, "--trace", "-"],
                    os.path.join(work, "rec"))
        end = next((e["frame"] for e in trace if e.get("channel") == "OnEnd"), None)
        if end:
            run(a.dogrun, ["--scene", "1", "--level", "1", "--input", script, "--frames", str(end + 69),
                           "--screenshot", pic("win_panel.png"), "--screen", "540x960"], os.path.join(work, "win"))
            print(f"screenshots: win_panel.png at frame {end + 69}")
        print(f"screenshots: pictures in {a.out}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
