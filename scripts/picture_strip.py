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
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from screenshots import run, store_level  # noqa: E402


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA or RGB PNG."""
    data = open(path, "rb").read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or color not in (2, 6):
                sys.exit(f"picture_strip: {path}: only 8-bit RGB(A) pictures")
            channels = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        c = channels
        if f == 1:
            for i in range(c, stride):
                line[i] = (line[i] + line[i - c]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - c] if i >= c else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - c] if i >= c else 0
                b = prev[i]
                cc = prev[i - c] if i >= c else 0
                p = a + b - cc
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - cc)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else cc)
                line[i] = (line[i] + pred) & 255
        if channels == 3:
            rgba = bytearray()
            for i in range(0, stride, 3):
                rgba += line[i:i + 3] + b"\xff"
            rows.append(bytes(rgba))
        else:
            rows.append(bytes(line))
        prev = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def sheet(paths, columns, out):
    pictures = [read_png(p) for p in paths]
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
    write_png(out, width, height, [bytes(r) for r in rows])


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
