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


def stand_in_content(folder, wins=True):
    """A copy of the shipped content whose game scene ends each round on its own."""
    shutil.copytree(content, folder)
    scene_path = os.path.join(folder, "scenes", "game.json")
    scene = load_json_with_comments(scene_path)
    scene["objects"].append({"name": "Stand-in Player",
                             "components": [{"type": "StandInPlayer", "playFrames": 90,
                                             "wins": wins}]})
    with open(scene_path, "w") as f:
        json.dump(scene, f)


def button_centre(scene_file, path):
    """The screen centre of a button anchored at one point of a full-screen parent (every
    object on the way stretched over the screen), on the reference 1080 x 1920 screen."""
    objects = load_json_with_comments(os.path.join(content, "scenes", scene_file))["objects"]
    for name in path:
        found = [o for o in objects if o.get("name") == name]
        if not found:
            raise SystemExit(f"{scene_file}: no object {'/'.join(path)}")
        button, objects = found[0], found[0].get("children", [])
    rect = next(c for c in button["components"] if c["type"] == "UIRect")
    anchor = rect.get("anchorMin", [0.5, 0.5])
    offset = rect.get("anchoredPosition", [0, 0])
    pivot = rect.get("pivot", [0.5, 0.5])
    size = rect.get("size", [0, 0])
    return (anchor[0] * 1080 + offset[0] + (0.5 - pivot[0]) * size[0],
            anchor[1] * 1920 + offset[1] + (0.5 - pivot[1]) * size[1])


# Where the taps go: the title's button, then the result panel's button (Next and Retry share
# their place). The start control covers the screen, so the panel's place starts rounds too.
TITLE_BUTTON = button_centre("title.json", ["Canvas", "Play Button"])
PANEL_BUTTON = button_centre("game.json", ["Canvas", "Win Panel", "Next"])
RETRY_BUTTON = button_centre("game.json", ["Canvas", "Lose Panel", "Retry"])
TAP_FIRST, TAP_EVERY, TAP_HOLD = 2, 20, 2


def taps(path, until=3000):
    """A tap every TAP_EVERY frames, held TAP_HOLD frames: the first on the title's button,
    the others where the panel's button appears at the end of each round."""
    with open(path, "w") as f:
        for frame in range(TAP_FIRST, until, TAP_EVERY):
            x, y = TITLE_BUTTON if frame == TAP_FIRST else PANEL_BUTTON
            f.write(json.dumps({"frame": frame, "pointer": "down", "x": x, "y": y}) + "\n")
            f.write(json.dumps({"frame": frame + TAP_HOLD, "pointer": "up", "x": x, "y": y}) + "\n")


def next_release_after(frame):
    """The frame of the first tap's release whose press comes after `frame`."""
    down = TAP_FIRST + ((frame - TAP_FIRST) // TAP_EVERY + 1) * TAP_EVERY
    return down + TAP_HOLD


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, data_dir, folder=None):
    out = subprocess.run([dogrun, "--headless", "--data-dir", data_dir, "--trace", "-",
                          "--content", folder or game, "--input", script] + args,
                         capture_output=True, text=True, timeout=60)
    lines = [json.loads(line) for line in out.stdout.splitlines() if line.strip()]
    return out.returncode, lines


work = tempfile.mkdtemp()
game = os.path.join(work, "content")
stand_in_content(game)
losing = os.path.join(work, "losing")
stand_in_content(losing, wins=False)
script = os.path.join(work, "taps.jsonl")
taps(script)
check(PANEL_BUTTON == RETRY_BUTTON, f"Next at {PANEL_BUTTON} and Retry at {RETRY_BUTTON} share a place")


def check_next_round_waits_for_the_button(raises, what):
    """After each OnEnd the result panel waits: the next round's OnAwake comes in the frame
    after the release of the first tap pressed once the panel is up (a button acts on release,
    and the scene loads at the end of that frame)."""
    ends = [f for f, c in raises if c == "OnEnd"]
    awakes = [f for f, c in raises if c == "OnAwake"]
    for end in ends:
        later = [a for a in awakes if a > end]
        if later:
            check(later[0] == next_release_after(end) + 1,
                  f"{what}: OnEnd in frame {end}, next OnAwake in {later[0]}, "
                  f"expected {next_release_after(end) + 1}")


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
    check_next_round_waits_for_the_button(raises, "won rounds")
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

    # Two lost rounds: Retry plays the same level again, and nothing is stored.
    code, trace = run(["--levels", "2", "--scene", "1"], data, losing)
    check(code == 0, f"lost rounds: exit status {code}")
    raises = [(e["frame"], e["channel"]) for e in trace if e["event"] == "raise"]
    check_next_round_waits_for_the_button(raises, "lost rounds")
    loads = [e["payload"]["int"] for e in trace if e.get("channel") == "OnLoad"]
    check(loads == [3, 3], f"a lost level is played again, got {loads}")
    summary = trace[-1]
    check(summary["event"] == "summary" and summary["rounds"] == 2 and summary["lost"] == 2,
          f"lost rounds summary {summary}")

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
    kept = db.execute("SELECT value FROM prefs "
                      "WHERE substr(key, 1, 19) = 'DogRunSave.corrupt-'").fetchone()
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
check(broken + '/data/GameData.json: /endDelay: expected a number, got "two"' in out.stderr,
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
