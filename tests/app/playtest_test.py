#!/usr/bin/env python3
"""`dogrun --headless --playtest --level 1` on a small test level.

The test level: two bones on the right, a ball in the middle lane, the tower. Hands-off runs
into the ball with no bone and loses; the expert takes both bones and wins at marker 2; the
table's row says what the level holds and what its Level asset says it introduces. The
player's store is never touched (the data folder stays empty); a worker given runs it cannot read and a level
past the last are refused.

Usage: playtest_test.py DOGRUN CONTENT
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
failures = []
work = tempfile.mkdtemp()
try:
    folder = os.path.join(work, "content")
    shutil.copytree(content, folder)
    pieces = [{"template": "templates/Bone", "name": "Bone 1", "position": [2.5, 0, 10]},
              {"template": "templates/Bone", "name": "Bone 2", "position": [2.5, 0, 12.5]},
              {"template": "templates/Ball", "name": "Ball 1", "position": [0, 1, 22]}]
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "w") as f:
        json.dump({"name": "Test Level", "children": [{"name": "Track"}, *pieces,
                                                      {"name": "Finish", "position": [0, 0, 45]}]}, f)
    asset = os.path.join(folder, "Levels", "1.json")
    with open(asset) as f:
        level = json.loads("".join(l for l in f if not l.lstrip().startswith("//")))
    level["introduces"] = "a ball | two bones"
    with open(asset, "w") as f:
        json.dump(level, f)
    data = os.path.join(work, "xdg")
    os.makedirs(data)
    env = dict(os.environ, XDG_DATA_HOME=data, HOME=data)
    out = subprocess.run([dogrun, "--headless", "--playtest", "--level", "1", "--content", folder,
                          "--jobs", "2", "--machines", "abc1234"],
                         capture_output=True, text=True, timeout=120, env=env)
    if out.returncode != 0:
        failures.append(f"exit status {out.returncode}: {out.stderr[-800:]}")
    lines = out.stdout.splitlines()
    header = next((l for l in lines if l.startswith("| level |")), "")
    rows = [l for l in lines if l.startswith("| 1 |")]
    if "Playtesting machines: commit abc1234" not in out.stdout:
        failures.append("the machines' commit is not printed")
    if len(rows) != 1:
        failures.append(f"expected one row for level 1, got: {out.stdout}")
    else:
        names = [c.strip() for c in header.strip("|").split("|")]
        cells = [c.strip() for c in rows[0].replace("\\|", "¦").strip("|").split("|")]
        row = {}
        for name, cell in zip(names, cells):
            row.setdefault(name, cell)  # the first of each repeated name
        if len(cells) != len(names):
            failures.append(f"{len(cells)} cells under {len(names)} headings: {rows[0]}")
        else:
            expect = {"level": "1", "bones": "2", "balls": "1", "hydrants": "0", "hands": "0",
                      "tunnels": "0", "introduces": "a ball ¦ two bones", "hands-off": "lose",
                      "expert": "win"}
            for name, value in expect.items():
                if row.get(name) != value:
                    failures.append(f"{name}: {row.get(name)!r}, expected {value!r}")
            expert = cells[names.index("expert"):names.index("expert") + 3]
            if expert != ["win", "2", "2/9"]:
                failures.append(f"the expert's cells: {expert}")
            if abs(float(row["s"]) - 4.5) > 0.3:
                failures.append(f"length {row['s']} s, expected about 4.5 (45 units at 10 per second)")
            for group in ("casual win", "novice win", "sweep win"):
                if not row.get(group, "").endswith("%"):
                    failures.append(f"{group}: {row.get(group)!r}")
    if "rounds, in" not in out.stderr:
        failures.append(f"no time reported: {out.stderr[-400:]}")
    if os.listdir(data):
        failures.append(f"the playtest wrote into the data folder: {os.listdir(data)}")
    bad = subprocess.run([dogrun, "--headless", "--playtest-runs", "1:5-2", "--content", folder],
                         capture_output=True, text=True, timeout=30)
    if bad.returncode != 2 or "LEVEL:FIRST-LAST" not in bad.stderr:
        failures.append(f"a worker given unreadable runs: exit {bad.returncode}, {bad.stderr.strip()}")
    past = subprocess.run([dogrun, "--headless", "--playtest", "--level", "999", "--content", folder],
                          capture_output=True, text=True, timeout=30)
    if past.returncode != 2 or "there is no level 999" not in past.stderr or past.stdout:
        failures.append(f"a level past the last: exit {past.returncode}, {past.stderr.strip()}")
    print(out.stdout)
    print(out.stderr.strip().splitlines()[-1] if out.stderr.strip() else "")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
