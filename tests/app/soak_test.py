#!/usr/bin/env python3
"""The soak checker (scripts/soak.py, behind `make soak`) on short runs:
  - a clean run of the shipped game (this build's dogrun) passes and prints the resident
    memory at the start, after the warm-up and at the end, and the duration;
  - a run whose rounds log warnings fails and names them (a level missing from a copy of the
    content: the level manager warns and the finish stays where the scene put it);
  - a stand-in program that reports a sanitizer finding and exits non-zero fails on both;
  - a stand-in whose memory grows round after round fails on the growth.

Usage: soak_test.py DOGRUN CONTENT
"""
import os
import shutil
import subprocess
import sys
import tempfile

dogrun, content = sys.argv[1], sys.argv[2]

FAKE = """#!/usr/bin/env python3
import os, sys, time
args = sys.argv[1:]
rounds = int(args[args.index("--levels") + 1])
trace = open(args[args.index("--trace") + 1], "w")
mode = os.environ["FAKE_MODE"]
hoard = []
for r in range(rounds):
    if mode == "grow":
        hoard.append(bytearray(8 * 1024 * 1024))
    time.sleep(0.3)
    trace.write('{"frame":%d,"time":0.0,"event":"raise","channel":"OnEnd"}\\n' % (r + 1))
    trace.flush()
trace.write('{"frame":%d,"time":0.0,"event":"summary","rounds":%d,"won":%d,"lost":0,'
            '"frames":%d}\\n' % (rounds, rounds, rounds, rounds))
trace.close()
if mode == "sanitizer":
    sys.stderr.write("==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\\n")
    sys.exit(1)
"""
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
soak = os.path.join(root, "scripts", "soak.py")
build = os.path.dirname(os.path.dirname(os.path.abspath(dogrun)))  # BUILD/app/dogrun
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(rounds, extra):
    p = subprocess.run([sys.executable, soak, "--build", build, "--rounds", str(rounds)] + extra,
                       capture_output=True, text=True, timeout=240)
    return p.returncode, p.stdout + p.stderr


with tempfile.TemporaryDirectory() as tmp:
    status, out = run(5, ["--keep", os.path.join(tmp, "clean")])
    check(status == 0, f"a clean run failed:\n{out}")
    check("soak: passed" in out, f"a clean run does not say it passed:\n{out}")
    check("resident memory at start" in out and "at the end" in out,
          f"no start and end memory:\n{out}")
    check("5 rounds (" in out, f"no round count and duration:\n{out}")

    broken = os.path.join(tmp, "content")
    shutil.copytree(content, broken)
    os.remove(os.path.join(broken, "Levels", "1.json"))
    status, out = run(2, ["--content", broken, "--keep", os.path.join(tmp, "broken")])
    check(status == 1, f"a broken run passed (status {status}):\n{out}")
    check("soak: FAILED" in out, f"a broken run does not say it failed:\n{out}")
    check("trace warning" in out and "Level couldn't loaded" in out,
          f"the warning of the broken run is not named:\n{out}")

    # A stand-in program: the trace of `rounds` rounds, then its way of going wrong.
    fake = os.path.join(tmp, "fake")
    os.makedirs(os.path.join(fake, "app"))
    with open(os.path.join(fake, "app", "dogrun"), "w") as f:
        f.write(FAKE)
    os.chmod(os.path.join(fake, "app", "dogrun"), 0o755)
    for mode, rounds, expected in [
        ("sanitizer", 3, ["exit status 1", "sanitizer reports", "heap-use-after-free"]),
        ("grow", 10, ["memory grew"]),
    ]:
        p = subprocess.run([sys.executable, soak, "--build", fake, "--rounds", str(rounds)],
                           capture_output=True, text=True, timeout=120,
                           env=dict(os.environ, FAKE_MODE=mode))
        out = p.stdout + p.stderr
        check(p.returncode == 1, f"{mode}: the stand-in passed:\n{out}")
        for text in expected:
            check(text in out, f"{mode}: {text!r} is not named:\n{out}")

if failures:
    for f in failures:
        print("FAIL:", f)
    sys.exit(1)
print("soak checker: a clean run passes; warnings, a sanitizer report, a non-zero exit and "
      "growing memory fail")
