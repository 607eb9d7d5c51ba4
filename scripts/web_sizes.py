#!/usr/bin/env python3
"""Sizes of the browser build as a first visit downloads it: every file of build/web (the
.gz and .br beside them apart) raw, as gzip and as brotli (the copies the build wrote; a
file without one goes as it is, and a server sends the smaller), with the totals and the
budget of tests/web/budget.json that make test-web holds them to.

    python3 scripts/web_sizes.py [--dir build/web] [--markdown] [--timings FILE]

Prints a plain table, or with --markdown the "Browser build" section of docs/benchmarks.md
(with --timings, the table rows bench/web/first_frame.mjs --markdown wrote to FILE).
"""

import argparse
import datetime
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HASHED = re.compile(r"^(?P<stem>.+)\.[0-9a-f]{8,}\.(?P<ext>[A-Za-z0-9]+)$")


def sizes(folder):
    """[(name, raw, gzip, brotli)] of the files a first visit downloads, largest first."""
    rows = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.endswith((".gz", ".br")) or not os.path.isfile(path):
            continue
        raw = os.path.getsize(path)
        gz = min(raw, os.path.getsize(path + ".gz")) if os.path.isfile(path + ".gz") else raw
        br = min(gz, os.path.getsize(path + ".br")) if os.path.isfile(path + ".br") else gz
        rows.append((name, raw, gz, br))
    rows.sort(key=lambda r: -r[1])
    return rows


def shown(name):
    """The name with its content hash as <hash>, so the table reads the same across builds."""
    m = HASHED.match(name)
    return f"{m['stem']}.<hash>.{m['ext']}" if m else name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--timings")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print(f"web sizes: no build in {args.dir} (make web first)", file=sys.stderr)
        return 2
    with open(os.path.join(ROOT, "tests", "web", "budget.json")) as f:
        budget = json.load(f)
    rows = sizes(args.dir)
    total = tuple(sum(r[i] for r in rows) for i in (1, 2, 3))
    if not args.markdown:
        for name, raw, gz, br in rows + [("first visit", *total)]:
            print(f"{name:40s} {raw:>10,d} {gz:>10,d} {br:>10,d}")
        print(f"{'budget':40s} {'':>10s} {budget['gzip']:>10,d} {budget['brotli']:>10,d}")
        return 0
    print("## Browser build")
    print()
    print(f"Refreshed by `make bench-web` on {datetime.date.today().isoformat()}. What a first visit "
          "downloads from build/web, in bytes: each file raw, as the gzip (-9) and brotli (-q 11) "
          "copies the build writes beside every file over 1 KB (a server sends the smallest the "
          "browser takes). `make test-web` fails above the budget in tests/web/budget.json: "
          f"{budget['gzip']:,d} gzip, {budget['brotli']:,d} brotli.")
    print()
    print("| file | raw | gzip | brotli |")
    print("|---|---:|---:|---:|")
    for name, raw, gz, br in rows:
        print(f"| {shown(name)} | {raw:,d} | {gz:,d} | {br:,d} |")
    print(f"| **first visit** | **{total[0]:,d}** | **{total[1]:,d}** | **{total[2]:,d}** |")
    if args.timings:
        with open(args.timings) as f:
            timings = f.read().strip()
        print()
        print("First frame, from navigation, in headless Chromium with a Pixel 7 profile and "
              "software GL, served by `make serve`'s server; the median of 3 runs "
              "(bench/web/first_frame.mjs). Slow 4G is 1.6 Mbps down, 750 kbps up, 150 ms "
              "latency; a repeat visit is a second page of the same browser profile.")
        print()
        print("| case | median | |")
        print("|---|---:|---|")
        print(timings)
    return 0


if __name__ == "__main__":
    sys.exit(main())
