#!/usr/bin/env python3
"""The content check holds levels to the fairness rules, end to end.

Level 1 of a copy of the shipped content is changed twice over: a hydrant 1.6 s into the run
(the first hazard must come no earlier than 4 s), and its second gate made a slalom whose
second gap lies across the track 3 units after the first (no dog can get there). The check
names both, each with the level's file and the JSON pointer of the piece: as warnings, and
passing, while the fairness rules do not fail the check; as errors, failing, once they do.
The shipped level 1 itself draws neither.

Usage: fair_levels_test.py DOGRUN CONTENT
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
LEVEL = os.path.join("templates", "levels", "Level1.json")
failures = []


def load(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def piece(template, x, z):
    return {"template": template, "name": os.path.basename(template), "position": [x, 0, z]}


def check_content(folder):
    out = subprocess.run([dogrun, "--check-content", "--content", folder],
                         capture_output=True, text=True, timeout=60)
    return out.returncode, out.stderr.splitlines()


work = tempfile.mkdtemp()
try:
    folder = os.path.join(work, "content")
    shutil.copytree(content, folder)
    status, lines = check_content(folder)
    shipped = [l for l in lines if "Level1.json" in l and (": first: " in l or ": reach: " in l)]
    if shipped:
        failures.append(f"the shipped level 1 draws fairness findings: {shipped}")

    level = load(os.path.join(content, LEVEL))
    sections = {c.get("name"): i for i, c in enumerate(level["children"])}
    bones = level["children"][sections["Bones 1"]]["children"]
    bones.append(piece("templates/Hydrant", -3.5, 4))
    early = f"/children/{sections['Bones 1']}/children/{len(bones) - 1}"
    gate = level["children"][sections["Hydrant 1"]]
    gate["children"] = [piece("templates/Pipe", -3.5, -1.5), piece("templates/Pipe", -0.5, -1.5),
                        piece("templates/Pipe", 1.5, -1.5),
                        piece("templates/Pipe", -0.5, 1.5), piece("templates/Pipe", 2.5, 1.5),
                        piece("templates/Hydrant", 4.4, 1.5)]
    # The finding names the nearest piece of the later row.
    slalom = [f"/children/{sections['Hydrant 1']}/children/{i}" for i in (3, 4, 5)]
    with open(os.path.join(folder, LEVEL), "w") as f:
        json.dump(level, f)

    status, lines = check_content(folder)
    label = os.path.join(folder, LEVEL)
    for rule, pointers in (("first", [early]), ("reach", slalom)):
        found = [l for l in lines if f"{label}: " in l and f": {rule}: " in l]
        if not found:
            failures.append(f"no {rule} finding; the check said:\n  " + "\n  ".join(lines))
            continue
        if not any(f": {pointer}: {rule}: " in found[0] for pointer in pointers):
            failures.append(f"the {rule} finding names another piece than {pointers}: {found[0]}")
        warning = found[0].startswith("warning: ")
        if warning and status != 0:
            failures.append(f"a fairness warning failed the check (status {status}): \n  " +
                            "\n  ".join(l for l in lines if not l.startswith("warning: ")))
        if not warning and status == 0:
            failures.append(f"a fairness error passed the check: {found[0]}")
        print(found[0])
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
