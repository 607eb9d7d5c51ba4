#!/usr/bin/env python3
"""The program's arguments, as a person types them.

Bad arguments stop the program before its first frame with status 2, a message naming the
argument, and the usage; nothing is created. Content that is not sound stops it with
status 1, naming the folder that was given. Without a display a window run says so in one
line and how to play headless. A window run on a machine without a sound card prints
nothing of its own. --level N plays level N and never lowers the stored record.

Usage: arguments_test.py DOGRUN CONTENT
"""
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def run(args, env=None, timeout=60):
    return subprocess.run([dogrun] + args, capture_output=True, text=True, timeout=timeout,
                          env=env)


work = tempfile.mkdtemp(prefix="dogrun-args-")
empty = os.path.join(work, "empty")
os.makedirs(empty)
script = os.path.join(work, "press.jsonl")
with open(script, "w") as f:
    f.write('{"frame":10,"pointer":"down","x":540,"y":600}\n')
missing = os.path.join(work, "no-such-folder")

# (arguments, status, a part of the message on standard error)
CASES = [
    (["--content", missing, "--headless", "--frames", "1"], 2, "--content " + missing),
    (["--content", missing, "--check-content"], 2, "--content " + missing),
    (["--headless"], 2, "--frames, --levels, --bot or --input"),
    (["--headless", "--seed", "3"], 2, "--frames, --levels, --bot or --input"),
    (["--headless", "--input", work], 2, "--input " + work + ": not a pointer script"),
    (["--headless", "--input", "/dev/zero"], 2, "--input /dev/zero: not a pointer script"),
    (["--headless", "--input", missing], 2, "--input " + missing),
    (["--headless", "--frames", "5", "--screenshot", missing + "/shot.png"], 2,
     "--screenshot " + missing + "/shot.png: there is no folder"),
    (["--headless", "--frames", "5", "--screenshot", work], 2, "that is a folder"),
    (["--headless", "--frames", "5", "--record", missing + "/run.jsonl"], 2,
     "--record " + missing + "/run.jsonl: there is no folder"),
    (["--headless", "--frames", "5", "--trace", missing + "/trace.jsonl"], 2,
     "--trace " + missing + "/trace.jsonl: there is no folder"),
    (["--headless", "--bot", "--input", script], 2, "cannot be used together"),
    (["--headless", "--frames", "5", "--level", "0"], 2, "--level expects"),
    (["--headless", "--frames", "5", "--level", "five"], 2, "--level expects"),
    # Bad content is not a bad argument: status 1, and the folder named as given.
    (["--content", empty, "--headless", "--frames", "1"], 1, empty + "/build.json: no such file"),
    (["--content", empty, "--check-content"], 1, empty + "/build.json: no such file"),
]

for args, status, message in CASES:
    # Only bad content may get as far as opening the store.
    out = run(args + ["--data-dir", os.path.join(work, "store" if status == 2 else "opened")])
    what = " ".join(args)
    check(out.returncode == status, "%s: status %d, expected %d" % (what, out.returncode, status))
    check(message in out.stderr, "%s: %r not in %r" % (what, message, out.stderr[:300]))
    if status == 2:
        check("usage: dogrun" in out.stderr, what + ": no usage")
check(not os.path.exists(missing), "a folder was created")
check(not os.path.exists(os.path.join(work, "store")), "a bad argument opened the store")

# A messages names the file inside the folder that was given.
bad = os.path.join(work, "bad")
os.makedirs(os.path.join(bad, "scenes"))
with open(os.path.join(bad, "build.json"), "w") as f:
    f.write('{"scenes": ["scenes/title"]}')
with open(os.path.join(bad, "scenes", "title.json"), "w") as f:
    f.write('{"objects": [ oops ]}')
out = run(["--content", bad, "--check-content"])
check(out.returncode == 1, "broken scene: status %d" % out.returncode)
check(bad + "/scenes/title.json" in out.stderr and "content/" not in out.stderr,
      "broken scene: the message names another folder: " + out.stderr[:300])

# No display: one line, how to play headless, status 2.
bare = {k: v for k, v in os.environ.items()
        if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
# (A machine with a console display of its own, /dev/dri, has a display after all.)
if not os.path.exists("/dev/dri"):
    out = run(["--frames", "3", "--data-dir", os.path.join(work, "store")], env=bare)
    check(out.returncode == 2, "no display: status %d" % out.returncode)
    lines = [l for l in out.stderr.splitlines() if l.strip()]
    check(len(lines) == 1 and "--headless" in lines[0],
          "no display: expected one line naming --headless, got %r" % out.stderr)

# A window asked for (SDL's offscreen driver) on a machine that may have no sound card: no
# ALSA lines, no end-of-run line, and the silence said once. (SDL unloads
# the GL driver with buffers still held at its exit: no leak check here, see CMakeLists.)
env = dict(bare, SDL_VIDEODRIVER="offscreen",
           ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
out = run(["--frames", "3", "--scene", "1", "--data-dir", os.path.join(work, "window")], env=env)
check(out.returncode == 0, "offscreen window: status %d: %s" % (out.returncode, out.stderr[:300]))
console = (out.stdout + out.stderr).splitlines()
noise = [l for l in console if "ALSA" in l and "No sound" not in l or "back rig" in l]
check(noise == [], "offscreen window: console noise %r" % noise[:5])
check(sum("No sound" in l for l in console) <= 1, "the silence is said more than once")


def stored_level(folder):
    db = sqlite3.connect(os.path.join(folder, "prefs.sqlite3"))
    try:
        (text,), = db.execute("SELECT value FROM prefs WHERE key = 'DogRunSave'").fetchall()
    finally:
        db.close()
    return next(v["int"] for v in json.loads(text)["saves"] if v["name"] == "Level")


def levels_played(args, folder):
    out = run(["--headless", "--bot", "--content", content, "--data-dir", folder,
               "--trace", "-"] + args, timeout=240)
    check(out.returncode == 0, "%s: status %d: %s" % (args, out.returncode, out.stderr[:300]))
    events = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
    return [e["number"] for e in events if e["event"] == "level"]


# --level: a first run at level 11 stores 12 on a win; trying level 5 plays 5 and 6 and
# leaves the 12; a plain run then plays 12.
store = os.path.join(work, "levels")
os.makedirs(store)
check(levels_played(["--levels", "1", "--level", "11"], store)[:1] == [11], "--level 11 on a first run")
check(stored_level(store) == 12, "a win at 11 stores 12, not %d" % stored_level(store))
check(levels_played(["--levels", "2", "--level", "5"], store)[:2] == [5, 6], "--level 5 plays 5, then 6")
check(stored_level(store) == 12, "trying level 5 lowered the stored 12 to %d" % stored_level(store))
check(levels_played(["--levels", "1"], store)[:1] == [12], "the stored 12 plays next")
# Beyond the catalogue the game plays as it does past its last level: some shipped level.
played = levels_played(["--frames", "30", "--scene", "1", "--level", "99"], os.path.join(work, "far"))
check(len(played) == 1 and 1 <= played[0] <= 12, "--level 99 played %r" % played)

if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("arguments: all cases passed")
