#!/usr/bin/env python3
"""The program on broken designer data: each case damages a copy of the shipped content, runs
dogrun (the content check, or a short headless game) and expects its exit status and the
messages that name the fault. Nothing may crash or hang: a run that does not end within the
guard below fails the case.

usage: bad_content_test.py DOGRUN CONTENT_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

dogrun = sys.argv[1]
content = sys.argv[2]
GUARD = 60  # seconds: far beyond what any of these runs needs; only a hang reaches it
# the first level number past the shipped ones
NEXT_LEVEL = 1 + len([f for f in os.listdir(os.path.join(content, "Levels")) if f.endswith(".json")])


def load(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def save(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f)


def edit(folder, path, change):
    """Loads a content file, lets `change` alter the document, writes it back."""
    full = os.path.join(folder, path)
    doc = load(full)
    change(doc)
    save(full, doc)


def objects(doc):
    """Every object of a scene or template document, children included."""
    todo = list(doc.get("objects", [doc]))
    while todo:
        o = todo.pop()
        yield o
        todo.extend(o.get("children", []))


def components(doc, kind):
    for o in objects(doc):
        for c in o.get("components", []):
            if c.get("type") == kind:
                yield c


def set_level_count(count):
    def change(doc):
        for c in components(doc, "LevelManager"):
            c["levelCount"] = count
    return lambda folder: edit(folder, "scenes/game.json", change)


def empty_scene_list(folder):
    save(os.path.join(folder, "build.json"), {"scenes": []})


def broken_game_scene(folder):
    with open(os.path.join(folder, "scenes", "game.json"), "w") as f:
        f.write('{"objects": [')


def link_out(folder):
    os.remove(os.path.join(folder, "Levels", "3.json"))
    os.symlink("/etc/passwd", os.path.join(folder, "Levels", "3.json"))


def huge_file(folder):
    # 200 MB without the disk space: a file with a hole.
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "r+b") as f:
        f.truncate(200 << 20)


def cut_font(folder):
    path = os.path.join(folder, "fonts", "DejaVuSans-Bold.ttf")
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) // 3)


def huge_hydrant(folder):
    def change(doc):
        for c in components(doc, "BoxCollider"):
            c["size"] = [1e7, 1e7, 1e7]
    edit(folder, "templates/Hydrant.json", change)


def endless_fence(folder):
    edit(folder, "meshes/Fence.json", lambda doc: doc["groups"][0].update(count=2000000000))


def world_sized_ground(folder):
    # Each scale and size within its limit, their product a box of 1e11 metres.
    def change(doc):
        doc.setdefault("children", []).append(
            {"name": "Huge", "scale": [10000, 10000, 10000], "children": [
                {"name": "Ground", "scale": [10000, 1, 10000], "position": [0, -10, 0],
                 "components": [{"type": "BoxCollider", "size": [1000, 0.001, 1000]}]}]})
    edit(folder, "templates/levels/Level1.json", change)


CHECK = ["--check-content"]
GAME = ["--headless", "--frames", "30", "--scene", "1"]
SCREENSHOT = "{temp}/picture.png"  # in the case's own temporary folder

# (why, damage, arguments, exit status, patterns every one of which the output must match —
# a pattern given as (pattern, n) must match exactly n lines)
CASES = [
    ("an empty scene list fails the check", empty_scene_list, CHECK, 1,
     [r"content/build.json: /scenes: the scene list is empty"]),
    ("an empty scene list is bad content, not a bad argument", empty_scene_list,
     ["--headless", "--frames", "3"], 1,
     [r"the scene list is empty", r"content/build.json has no usable scene list"]),
    ("a listed scene that cannot be loaded is bad content", broken_game_scene,
     ["--headless", "--frames", "3", "--scene", "1"], 1,
     [r"content/scenes/game.json: parse error", r"the scene at build index 1 cannot be loaded"]),
    ("a scene the list does not have is a bad argument", broken_game_scene,
     ["--headless", "--frames", "3", "--scene", "5"], 2,
     [r"there is no scene with build index 5"]),
    ("two billion levels: one message for the missing run, at once", set_level_count(2147483647),
     CHECK, 1,
     [rf"^content/Levels/{NEXT_LEVEL}.json to content/Levels/2147483647.json: the level manager "
      rf"counts 2147483647 levels, but there are no Levels {NEXT_LEVEL} to 2147483647$",
      r"1 problem in"]),
    ("a link out of the content folder is refused", link_out, CHECK, 1,
     [r"content/Levels/3.json leads out of the content folder \(to /etc/passwd\)"]),
    ("a truncated font fails the check", cut_font, CHECK, 1,
     [r"^content/fonts/DejaVuSans-Bold.ttf: the font cannot be used: the '.{4}' table runs "
      r"past the end of the file$"]),
    ("a truncated font draws in the built-in font, with one error", cut_font,
     GAME + ["--screenshot", SCREENSHOT], 0,
     [(r"The font \"fonts/DejaVuSans-Bold.ttf\" is unusable \(.*\); its labels draw in the "
       r"built-in font", 1)]),
    ("a collider of 1e7 is refused with its file and path", huge_hydrant, CHECK, 1,
     [r"^content/templates/Hydrant.json: /components/\d+/size: expected numbers from 0 to "
      r"100000, got \[10000000.0,10000000.0,10000000.0\]$"]),
    ("a collider of 1e7 is refused at load: the game plays on", huge_hydrant, GAME, 0,
     [r"content/templates/Hydrant.json: /components/\d+/size: expected numbers"]),
    ("a world-sized collider made of sizes and scales in range plays", world_sized_ground,
     GAME, 0, []),
    ("a fence repeated two billion times is refused", endless_fence, CHECK, 1,
     [r"^content/meshes/Fence.json: /groups/0/count: expected an integer from 1 to 1000, got "
      r"2000000000$"]),
    ("a 200 MB file is refused unread", huge_file, CHECK, 1,
     [r"content/templates/levels/Level1.json is 200.0 MB \(209715200 bytes\); a content file "
      r"may be at most 4 MB"]),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as temp:
        for i, (why, damage, args, status, patterns) in enumerate(CASES):
            folder = os.path.join(temp, "content%d" % i)
            shutil.copytree(content, folder)
            damage(folder)
            args = [a.replace("{temp}", temp) for a in args]
            command = [dogrun] + args + ["--content", folder, "--data-dir",
                                         os.path.join(temp, "data%d" % i)]
            try:
                run = subprocess.run(command, capture_output=True, text=True, timeout=GUARD)
            except subprocess.TimeoutExpired:
                print("FAIL %s: no end after %d s" % (why, GUARD))
                failures += 1
                continue
            problems = []
            if run.returncode != status:
                problems.append("exit status %d, expected %d" % (run.returncode, status))
            output = run.stdout + run.stderr
            for p in patterns:
                pattern, want = p if isinstance(p, tuple) else (p, None)
                # Messages name the files by the folder given on the command line.
                pattern = pattern.replace("content/", re.escape(folder) + "/")
                found = len(re.findall(pattern, output, re.MULTILINE))
                if found == 0 or (want is not None and found != want):
                    problems.append("%d lines matching %r" % (found, pattern))
            if problems:
                failures += 1
                print("FAIL %s: %s\n--- output:\n%s" % (why, "; ".join(problems), output[-3000:]))
            else:
                print("ok   %s" % why)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
