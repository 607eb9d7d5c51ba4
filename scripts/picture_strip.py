#!/usr/bin/env python3
"""Pictures along one autopilot round of a level, for looking at the game as it plays:

  <out>/L<level>_<frame>.png   one offscreen picture every --every seconds of play, from the
                               first press to a second after the round's end
  <out>/L<level>_sheet.png     all of them side by side, --columns to a row, each labelled by
                               nothing but its place (read the frames from the file names)

Each picture is its own headless run of the same seeded round to that frame, so they are
exactly the frames of one round. No image library is needed: the sheet is put together here.

Usage: scripts/picture_strip.py --level 12 [--every 1.5] [--screen 360x640] [--columns 6]
       [--dogrun build/release/app/dogrun] [--out /tmp/strips]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from png_files import read_png, write_png  # noqa: E402
from screenshots import run, store_level  # noqa: E402


def sheet(paths, columns, out):
    pictures = [read_png(p, channels=4) for p in paths]
    w, h = pictures[0][0], pictures[0][1]
    gap = 8
    cols = min(columns, len(pictures))
    lines = (len(pictures) + cols - 1) // cols
    width, height = cols * w + (cols + 1) * gap, lines * h + (lines + 1) * gap
    background = b"\x30\x28\x48\xff"
    rows = [bytearray(background * width) for _ in range(height)]
    for k, (_, _, picture) in enumerate(pictures):
        x0 = gap + (k % cols) * (w + gap)
        y0 = gap + (k // cols) * (h + gap)
        for y in range(h):
            rows[y0 + y][4 * x0:4 * (x0 + w)] = picture[y]
    write_png(out, width, [bytes(r) for r in rows], channels=4)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dogrun", default=os.path.join(ROOT, "build/release/app/dogrun"))
    parser.add_argument("--out", default="/tmp/strips")
    parser.add_argument("--level", type=int, required=True)
    parser.add_argument("--every", type=float, default=1.5, help="seconds of play between pictures")
    parser.add_argument("--screen", default="360x640")
    parser.add_argument("--columns", type=int, default=6)
    parser.add_argument("--frames", default="", help="comma-separated frames instead of the strip")
    a = parser.parse_args()
    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        data = os.path.join(work, "bot")
        store_level(data, a.level)
        trace = run(a.dogrun, ["--scene", "1", "--bot", "--levels", "1", "--trace", "-"], data)
        play = next(e["frame"] for e in trace if e.get("channel") == "OnPlay")
        end = next((e["frame"] for e in trace if e.get("channel") in ("OnWin", "OnLose")), None)
        outcome = next((e["channel"] for e in trace if e.get("channel") in ("OnWin", "OnLose")), "none")
        if a.frames:
            frames = [int(f) for f in a.frames.split(",")]
        else:
            last = (end if end is not None else trace[-1].get("frame", play + 600)) + 60
            step = max(1, int(a.every * 60))
            frames = list(range(play + step, last + 1, step))
        print(f"picture_strip: level {a.level}: play at frame {play}, {outcome} at {end}")
        paths = []
        for frame in frames:
            shot = os.path.join(work, f"f{frame}")
            store_level(shot, a.level)
            path = os.path.join(a.out, f"L{a.level}_{frame:05d}.png")
            run(a.dogrun, ["--scene", "1", "--bot", "--frames", str(frame), "--screen", a.screen,
                           "--screenshot", path], shot)
            paths.append(path)
        out = os.path.join(a.out, f"L{a.level}_sheet.png")
        sheet(paths, a.columns, out)
        print(f"picture_strip: {len(paths)} pictures, the sheet in {out}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
