#!/usr/bin/env python3
"""dogrun --level-map N FILE: the whole level from above, as a designer looks at it.

The picture is as tall as the level is long (12 pixels to the unit, or --map-scale PX) and as
wide as the track and its fences; it shows the road up the middle and the field at the sides (not the sky: the
map camera really looks down), the HUD is gone, and the run keeps nothing in the player's
data folder. Arguments that cannot make a map stop the program before its first frame.

Usage: level_map_test.py DOGRUN CONTENT
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from png_files import read_png  # noqa: E402

dogrun, content = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


work = tempfile.mkdtemp(prefix="dogrun-map-")
data_home = os.path.join(work, "data")
os.makedirs(data_home)
env = dict(os.environ, XDG_DATA_HOME=data_home, HOME=work)
picture = os.path.join(work, "level1.png")
run = subprocess.run([dogrun, "--content", content, "--level-map", "1", picture],
                     capture_output=True, text=True, timeout=120, env=env)
check(run.returncode == 0, "the map of level 1 is drawn (status %d: %s)" % (run.returncode, run.stderr))
check("error" not in run.stderr.lower(), "a map run reports no error: " + run.stderr)
check(os.listdir(data_home) == [], "a map keeps nothing in the data folder: %s" % os.listdir(data_home))
if os.path.exists(picture):
    width, height, rows = read_png(picture)
    rows = [[tuple(r[i:i + 3]) for i in range(0, len(r), 3)] for r in rows]
    check(width == 240, "20 units across at 12 pixels each, got %d" % width)
    check(height > 1200, "level 1 is well over 100 units long, got a picture %d tall" % height)

    def greenish(p):
        return p[1] > p[0] + 20 and p[1] > p[2] + 20

    def roadlike(p):
        return p[0] > 180 and p[1] > 160 and p[2] > 130 and not greenish(p)

    middle = [rows[y][width // 2] for y in range(0, height, 8)]
    edges = [rows[y][3] for y in range(0, height, 8)] + [rows[y][width - 4] for y in range(0, height, 8)]
    check(sum(map(roadlike, middle)) > 0.7 * len(middle), "the road runs up the middle")
    check(sum(map(greenish, edges)) > 0.6 * len(edges), "the field lies at both sides")

# --map-scale PX: the same level at other scales. The picture's width is 20 units at PX and its
# height follows the level's length (to a pixel of rounding); a thumbnail still has its road.
if os.path.exists(picture):
    for scale in (3, 1, 32):
        small = os.path.join(work, "level1-%d.png" % scale)
        r = subprocess.run([dogrun, "--content", content, "--level-map", "1", small, "--map-scale", str(scale)],
                           capture_output=True, text=True, timeout=120, env=env)
        check(r.returncode == 0, "--map-scale %d draws (status %d: %s)" % (scale, r.returncode, r.stderr))
        if r.returncode != 0:
            continue
        w, h, small_rows = read_png(small)
        small_rows = [[tuple(r[i:i + 3]) for i in range(0, len(r), 3)] for r in small_rows]
        check(w == 20 * scale, "--map-scale %d: %d across, got %d" % (scale, 20 * scale, w))
        check(abs(h - height * scale / 12.0) <= 1, "--map-scale %d: %d tall, got %d" % (scale, round(height * scale / 12.0), h))
        if scale == 3:
            mid = [small_rows[y][w // 2] for y in range(0, h, 4)]
            check(sum(map(roadlike, mid)) > 0.7 * len(mid), "--map-scale 3: the road runs up the middle")

# (arguments, a part of the message): each stops with status 2 and writes no picture.
bad = os.path.join(work, "bad.png")
CASES = [
    (["--level-map", "1"], "--level-map needs a level number and a picture file"),
    (["--level-map", "0", bad], "--level-map expects a level number from 1"),
    (["--level-map", "one", bad], "--level-map expects a level number from 1"),
    (["--level-map", "1", os.path.join(work, "no-such-folder", "map.png")], "there is no folder"),
    (["--level-map", "1", bad, "--bot"], "takes no --bot, --input or --scene"),
    (["--level-map", "1", bad, "--scene", "0"], "takes no --bot, --input or --scene"),
    (["--level-map", "1", bad, "--map-scale", "0"], "--map-scale expects pixels to the unit from 1 to 32"),
    (["--level-map", "1", bad, "--map-scale", "33"], "--map-scale expects pixels to the unit from 1 to 32"),
    (["--level-map", "1", bad, "--map-scale", "4.5"], "--map-scale expects pixels to the unit from 1 to 32"),
    (["--level-map", "1", bad, "--map-scale"], "--map-scale needs a value"),
    (["--headless", "--frames", "1", "--map-scale", "4"], "--map-scale goes with --level-map"),
]
for args, message in CASES:
    r = subprocess.run([dogrun, "--content", content] + args, capture_output=True, text=True,
                       timeout=60, env=env)
    check(r.returncode == 2, "%s: status 2, got %d" % (args, r.returncode))
    check(message in r.stderr, "%s: says %r, said %r" % (args, message, r.stderr))
    check(not os.path.exists(bad), "%s: no picture written" % args)

print("level map: %d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
