#!/usr/bin/env python3
"""The pictures of docs/designing-levels.md, from the level maps (`dogrun --level-map`, 12
pixels to the unit):

  docs/images/level_map.png        the whole of the longest level
  docs/images/guide/NAME.png       stretches of a map, cut out along the track (CROPS below)

A stretch is given in units from the dog's start, as the map's scale reads. The worked
example's picture (guide/example.png) is a level change that was never kept: it is not made
here.

Usage: scripts/guide_pictures.py [--dogrun build/release/app/dogrun]
"""
import argparse
import json
import os
import subprocess
import tempfile

from png_files import read_png, write_png

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCALE = 12        # the map's pixels to the unit
BEHIND = 10       # units the map shows behind the start
# name: (level, from, to) in units from the start
CROPS = {
    "start": (14, -8, 52),
    "tunnel": (14, 70, 112),
    "hand": (14, 262, 300),
    "gauntlet": (19, 64, 94),
    "finish": (14, 300, 352),
}


def load_json(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def draw(program, level, path, home):
    env = dict(os.environ, XDG_DATA_HOME=home, HOME=home)
    subprocess.run([program, "--level-map", str(level), path], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dogrun", default=os.path.join(ROOT, "build/release/app/dogrun"))
    args = ap.parse_args()
    images = os.path.join(ROOT, "docs/images")
    os.makedirs(os.path.join(images, "guide"), exist_ok=True)
    lengths = {}
    for name in os.listdir(os.path.join(ROOT, "content/templates/levels")):
        level = load_json(os.path.join(ROOT, "content/templates/levels", name))
        lengths[int(name[len("Level"):-len(".json")])] = level["children"][-1]["position"][2]
    longest = max(lengths, key=lambda n: (lengths[n], -n))
    with tempfile.TemporaryDirectory(prefix="dogrun-guide-") as work:
        draw(args.dogrun, longest, os.path.join(images, "level_map.png"), work)
        maps = {}
        for name, (level, z0, z1) in CROPS.items():
            if level not in maps:
                path = os.path.join(work, f"{level}.png")
                draw(args.dogrun, level, path, work)
                maps[level] = read_png(path)
            width, height, rows = maps[level]
            y = lambda z: max(0, min(height, round(height - (z + BEHIND) * SCALE)))
            write_png(os.path.join(images, "guide", name + ".png"), width, rows[y(z1):y(z0)])
    print(f"guide pictures: level {longest} ({lengths[longest]} units) whole, {len(CROPS)} stretches")


main()
