#!/usr/bin/env python3
"""The level maps of docs/levels.md: reads the playtest table on standard input, draws each of
its levels from above (`dogrun --level-map N FILE --map-scale 3`, side by side) into
docs/images/levels/N.png, and prints the table again with each level number linking to its
map, followed by the maps as a row of thumbnails (two rows of ten), start at the bottom.

Maps of levels no longer in the table are removed.

Usage: dogrun --headless --playtest | scripts/level_maps.py [--dogrun PROGRAM] [--jobs N]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDER = "images/levels"  # under docs/, where levels.md links from
SCALE = 3  # pixels to the unit: a 300-unit level is a strip 60 wide and about 1000 tall
PER_ROW = 10


def draw(program, level, path):
    with tempfile.TemporaryDirectory(prefix="dogrun-maps-") as home:
        env = dict(os.environ, XDG_DATA_HOME=home, HOME=home)
        run = subprocess.run([program, "--level-map", str(level), path, "--map-scale", str(SCALE)],
                             capture_output=True, text=True, env=env, timeout=120)
    if run.returncode != 0:
        raise RuntimeError(f"the map of level {level} failed: {run.stderr.strip()}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dogrun", default=os.path.join(ROOT, "build/release/app/dogrun"))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()
    lines = sys.stdin.read().splitlines()
    row = re.compile(r"^\| (\d+) \|")
    levels = [int(m.group(1)) for m in map(row.match, lines) if m]
    out = os.path.join(ROOT, "docs", FOLDER)
    os.makedirs(out, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for f in [pool.submit(draw, args.dogrun, n, os.path.join(out, f"{n}.png")) for n in levels]:
            f.result()
    for name in os.listdir(out):
        stem = name[:-4] if name.endswith(".png") else ""
        if stem.isdigit() and int(stem) not in levels:
            os.remove(os.path.join(out, name))
    for line in lines:
        print(row.sub(lambda m: f"| [{m.group(1)}]({FOLDER}/{m.group(1)}.png) |", line))
    if not levels:
        return
    print()
    print(f"The levels from above ({SCALE} pixels to the unit, the start at the bottom, a tick every "
          "10 units; click one for its map, `dogrun --level-map N FILE` draws it at 12):")
    print()
    print("<table>")
    for i in range(0, len(levels), PER_ROW):
        part = levels[i:i + PER_ROW]
        print("<tr>" + "".join(f'<td align="center" valign="bottom"><a href="{FOLDER}/{n}.png">'
                               f'<img src="{FOLDER}/{n}.png" alt="level {n}"></a></td>' for n in part)
              + "</tr>")
        print("<tr>" + "".join(f'<td align="center">{n}</td>' for n in part) + "</tr>")
    print("</table>")


main()
