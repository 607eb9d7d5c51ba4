#!/usr/bin/env python3
"""The same thumb at 30, 60, 90 and 120 frames per second (`--frame-time`).

On an empty test level the finger presses at 0.5 s and moves 100 pixels to the right over
the next second, sampled at each frame rate; the trace says where the back rig ended. With the
shipped dog (frameRateIndependent on) it travels the same at every rate, within 5 %; with the
field off (a copy of the dog) it travels as the frame time's rule has it, 36 x 100 / 1080 x
min(1, 18 x frame time) units: twice as far at 30 as at 60. Prints the table.

Usage: steering_test.py DOGRUN CONTENT
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]
RATES = (30, 60, 90, 120)
DRAG, SPEED, SMOOTHNESS = 100.0, 36.0, 18.0


def make_content(work, independent):
    folder = os.path.join(work, "independent" if independent else "frame-time")
    shutil.copytree(content, folder)
    with open(os.path.join(folder, "templates", "levels", "Level1.json"), "w") as f:
        json.dump({"name": "Test Level", "children": [{"name": "Track"},
                                                      {"name": "Finish", "position": [0, 0, 200]}]}, f)
    dog = os.path.join(folder, "templates", "Dog.json")
    with open(dog) as f:
        text = f.read()
    if '"frameRateIndependent": true' not in text:
        raise SystemExit("the shipped dog does not set frameRateIndependent")
    if not independent:
        with open(dog, "w") as f:
            f.write(text.replace('"frameRateIndependent": true', '"frameRateIndependent": false'))
    return folder


def travel(folder, rate):
    press = round(0.5 * rate) + 1
    events = [{"frame": press, "pointer": "down", "x": 540, "y": 600}]
    for i in range(1, rate + 1):
        events.append({"frame": press + i, "pointer": "move", "x": 540 + DRAG * i / rate, "y": 600})
    script = os.path.join(folder, f"thumb{rate}.jsonl")
    with open(script, "w") as f:
        f.write("".join(json.dumps(e) + "\n" for e in events))
    out = subprocess.run([dogrun, "--headless", "--scene", "1", "--content", folder, "--input", script,
                          "--frame-time", f"1/{rate}", "--frames", str(round(2.5 * rate)),
                          "--data-dir", folder + f"-store{rate}", "--trace", "-"],
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise SystemExit(f"{rate} fps: exit {out.returncode}: {out.stderr[-600:]}")
    m = re.search(r"back rig ended at x = (-?[\d.]+)", out.stdout)
    if not m:
        raise SystemExit(f"{rate} fps: no back rig position in the trace")
    return float(m.group(1))


failures = []
work = tempfile.mkdtemp()
try:
    results = {}
    for independent in (True, False):
        folder = make_content(work, independent)
        for rate in RATES:
            os.makedirs(folder + f"-store{rate}", exist_ok=True)
            results[(independent, rate)] = travel(folder, rate)
    print("| frames per second | back rig travel, frame-rate independent | by the frame time |")
    print("|--:|--:|--:|")
    for rate in RATES:
        print(f"| {rate} | {results[(True, rate)]:.2f} | {results[(False, rate)]:.2f} |")
    base = results[(True, 60)]
    for rate in RATES:
        x = results[(True, rate)]
        if abs(x - base) > 0.05 * abs(base):
            failures.append(f"independent at {rate} fps: {x:.3f}, more than 5 % from {base:.3f} at 60")
        expected = SPEED * DRAG / 1080 * min(1.0, SMOOTHNESS / rate)
        if abs(results[(False, rate)] - expected) > 0.015:
            failures.append(f"by the frame time at {rate} fps: {results[(False, rate)]:.3f}, expected {expected:.3f}")
    if abs(base - SPEED * DRAG / 1080 * SMOOTHNESS / 60) > 0.015:
        failures.append(f"independent at 60 fps: {base:.3f}, not the frame-time rule's value at 1/60 s")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
