#!/usr/bin/env python3
"""The long play: the sanitizer build of dogrun plays ROUNDS rounds headless with the
autopilot, and this script checks that the run stayed sound.

    python3 scripts/soak.py [--build build/asan] [--rounds 1000] [--content DIR]

While the program runs, its resident memory (VmRSS of /proc/PID/status) is sampled five times
a second together with the number of rounds ended so far (the trace's OnEnd raises). At the
end it checks:
  - the exit status is 0 and standard error holds no sanitizer report;
  - the trace has no log line of level warning or error (a round of the shipped game logs
    neither), and its summary counts ROUNDS rounds;
  - memory is flat: the resident size at the end is within 10% (and 16 MiB) of the size
    after the first tenth of the rounds (by then the sanitizer's quarantine of freed memory
    is full and the first levels' content is loaded).
It prints the resident size at the start, after the warm-up and at the end, and how long
the run took. Exit status 0 when every check passes.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer")


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(root, "build", "asan"))
    parser.add_argument("--rounds", type=int, default=1000)
    parser.add_argument("--keep", help="folder to keep the trace and standard error in")
    parser.add_argument("--content", help="content folder to play (default: the shipped one)")
    args = parser.parse_args()

    exe = os.path.join(args.build, "app", "dogrun")
    if not os.access(exe, os.X_OK):
        print(f"soak: no program at {exe}", file=sys.stderr)
        return 2
    work = args.keep or tempfile.mkdtemp(prefix="dogrun-soak-")
    os.makedirs(work, exist_ok=True)
    data_dir = os.path.join(work, "data")
    os.makedirs(data_dir, exist_ok=True)
    trace_path = os.path.join(work, "trace.jsonl")
    stderr_path = os.path.join(work, "stderr.txt")

    env = dict(os.environ)
    # Halt at the first report so that the exit status carries it; leaks are reported at exit.
    # The quarantine of freed memory (which keeps use-after-free detectable) is held to 64 MiB
    # so that it fills within the warm-up and the resident size can settle after it.
    env.setdefault("ASAN_OPTIONS",
                   "halt_on_error=1:detect_leaks=1:abort_on_error=0:quarantine_size_mb=64")
    env.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    env.pop("DISPLAY", None)
    cmd = [exe, "--headless", "--bot", "--levels", str(args.rounds), "--data-dir", data_dir,
           "--trace", trace_path, "--seed", "1"]
    if args.content:
        cmd += ["--content", args.content]
    print("soak: " + " ".join(cmd), flush=True)

    started = time.monotonic()
    samples = []  # (seconds, rounds ended, VmRSS KiB)
    rounds_seen = 0
    with open(stderr_path, "w") as err:
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=err, env=env)
        trace = None
        pending = ""
        last_report = started
        while proc.poll() is None:
            time.sleep(0.2)
            if trace is None and os.path.exists(trace_path):
                trace = open(trace_path)
            if trace is not None:
                pending += trace.read()
                *lines, pending = pending.split("\n")
                rounds_seen += sum(1 for l in lines if '"channel":"OnEnd"' in l)
            kib = rss_kib(proc.pid)
            if kib is not None:
                samples.append((time.monotonic() - started, rounds_seen, kib))
            if time.monotonic() - last_report >= 60 and samples:
                last_report = time.monotonic()
                print(f"soak: {samples[-1][0]:.0f} s, {rounds_seen} rounds, "
                      f"resident {mib(samples[-1][2])}", flush=True)
        status = proc.wait()
    seconds = time.monotonic() - started

    problems = []
    if status != 0:
        problems.append(f"exit status {status}")
    with open(stderr_path, errors="replace") as f:
        stderr_text = f.read()
    reports = [l for l in stderr_text.splitlines() if any(m in l for m in SANITIZER_MARKS)]
    if reports:
        problems.append("sanitizer reports:\n  " + "\n  ".join(reports[:20]))

    logs = {}
    summary = None
    with open(trace_path, errors="replace") as f:
        for line in f:
            try:
                event = json.loads(line)
            except ValueError:
                problems.append(f"a trace line is not JSON: {line[:200]!r}")
                continue
            if event.get("event") == "log" and event.get("level") in ("warning", "error"):
                key = (event["level"], event.get("text", ""))
                logs[key] = logs.get(key, 0) + 1
            elif event.get("event") == "summary":
                summary = event
    for (level, text), count in sorted(logs.items()):
        problems.append(f"trace {level} x{count}: {text}")
    if summary is None:
        problems.append("the trace has no summary")
    elif summary.get("rounds") != args.rounds:
        problems.append(f"the summary counts {summary.get('rounds')} rounds, not {args.rounds}")

    # Memory: start (the first sample), after the warm-up (the first sample once a tenth of
    # the rounds have ended), end (the last sample).
    if samples:
        start = samples[0][2]
        warm_rounds = max(1, args.rounds // 10)
        warm = next((s for s in samples if s[1] >= warm_rounds), samples[-1])
        end = samples[-1][2]
        peak = max(s[2] for s in samples)
        print(f"soak: resident memory at start {mib(start)}, after {warm[1]} rounds "
              f"{mib(warm[2])}, at the end {mib(end)} (peak {mib(peak)})")
        # The curve, at every tenth of the run.
        marks = []
        for tenth in range(1, 11):
            want = args.rounds * tenth // 10
            hit = next((s for s in samples if s[1] >= want), None)
            if hit and (not marks or marks[-1][1] != hit[1]):
                marks.append(hit)
        print("soak: resident by rounds ended: " +
              ", ".join(f"{m[1]}: {mib(m[2])}" for m in marks))
        if end > warm[2] * 1.10 and end - warm[2] > 16 * 1024:
            problems.append(f"memory grew from {mib(warm[2])} after {warm[1]} rounds to "
                            f"{mib(end)} at the end")
    else:
        problems.append("no memory sample (the run ended at once)")

    won = summary.get("won") if summary else "?"
    lost = summary.get("lost") if summary else "?"
    frames = summary.get("frames") if summary else "?"
    print(f"soak: {args.rounds} rounds ({won} won, {lost} lost, {frames} frames) "
          f"in {seconds:.0f} s ({seconds / max(1, args.rounds):.2f} s a round)")
    print(f"soak: trace and standard error in {work}")
    if problems:
        print("soak: FAILED")
        for p in problems:
            print("  " + p)
        return 1
    print("soak: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
