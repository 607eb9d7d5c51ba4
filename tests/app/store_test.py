#!/usr/bin/env python3
"""The player's record under attack, end to end: the real program on real files, in real
processes, with faults made as they happen to players.

  - a failed read (strace fails the file's reads with EIO): once, it costs nothing; for good,
    the game plays from memory, exits 0 and the stored Level 5 is still there afterwards;
  - damaged files (truncated, header or schema overwritten, random bytes over the prefs page,
    a text file or a folder in its place): moved aside once, never over an earlier copy, and
    the game starts on a fresh store that saves;
  - a read-only data folder (the game run as an ordinary user) and a full disk on a first run
    (strace fails the writes with ENOSPC): the game plays from memory and says so once;
  - two copies on one data folder: the second plays from memory and saves nothing; a copy
    killed with SIGKILL never locks the folder;
  - another program holding the file's write lock (BEGIN EXCLUSIVE): the game plays on, says
    so once for the record and once for the analytics, and what waited is written when the
    lock goes before the game closes.

Usage: store_test.py DOGRUN
"""
import glob
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

dogrun = sys.argv[1]
failures = []
KEY = "DogRunSave"


def check(condition, message):
    if not condition:
        failures.append(message)


def record_text(level):
    return ('{"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":%d,'
            '"string":""}]}' % level)


def parse(stdout):
    return [json.loads(l) for l in stdout.splitlines() if l.startswith("{")]


def run(data, args=(), prefix=(), timeout=60):
    """dogrun headless in the game scene for 20 frames (unless `args` say otherwise)."""
    command = list(prefix) + [dogrun, "--headless", "--data-dir", data, "--trace", "-"]
    command += list(args) or ["--frames", "20", "--scene", "1"]
    env = dict(os.environ)
    if prefix and prefix[0] == "strace":
        # The sanitizer build's leak check cannot run under ptrace; everything else still does.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    out = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env)
    return out.returncode, parse(out.stdout), out.stderr


def said(trace, level, subsystem_text=""):
    return [e["text"] for e in trace
            if e["event"] == "log" and e["level"] == level and subsystem_text in e["text"]]


def loaded_level(trace):
    loads = [e["payload"]["int"] for e in trace if e.get("channel") == "OnLoad"]
    return loads[0] if loads else None


def stored(data):
    """The stored record's Level, read by a connection of our own (None when absent)."""
    try:
        db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
        row = db.execute("SELECT value FROM prefs WHERE key = ?", (KEY,)).fetchone()
        db.close()
    except sqlite3.Error as e:
        return f"unreadable ({e})"
    if row is None:
        return None
    return [v["int"] for v in json.loads(row[0])["saves"] if v["name"] == "Level"][0]


def store_with_level(data, level):
    """A data folder whose store holds `level`: the game's own first run, then an edit."""
    os.makedirs(data, exist_ok=True)
    code, _, err = run(data)
    check(code == 0, f"first run: exit {code}: {err}")
    db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
    db.execute("UPDATE prefs SET value = ? WHERE key = ?", (record_text(level), KEY))
    db.commit()
    db.close()


def damaged_copies(db_file):
    """The damaged files kept aside (each with its -wal and -shm, when it had them)."""
    return [p for p in glob.glob(db_file + ".damaged-*") if not p.endswith(("-wal", "-shm"))]


def strace(*rules):
    """strace in front of the program, failing the calls the rules name."""
    return ["strace", "-f", "-qq", "-o", "/dev/null"] + list(rules)


work = tempfile.mkdtemp()

# --- A failed read ------------------------------------------------------------------------
data = os.path.join(work, "read")
store_with_level(data, 5)
db_file = os.path.join(data, "prefs.sqlite3")
# The sixth read of the file fails once (SQLite reports it as a malformed file).
code, trace, err = run(data, prefix=strace("-P", db_file, "-e", "trace=pread64",
                                           "-e", "inject=pread64:error=EIO:when=6"))
check(code == 0, f"one failed read: exit {code}: {err}")
check(loaded_level(trace) == 5, f"one failed read: the game plays Level 5, not {loaded_level(trace)}")
check(not said(trace, "warning") and not said(trace, "error"),
      f"one failed read says nothing worse than information: {said(trace, 'error')}")
check(not damaged_copies(db_file), "a one-off read error is not damage")
check(stored(data) == 5, f"one failed read: stored Level {stored(data)}")
# Every read from the sixth on fails: a disk going bad.
code, trace, err = run(data, ["--frames", "400", "--scene", "1", "--bot"],
                       prefix=strace("-P", db_file, "-e", "trace=pread64",
                                     "-e", "inject=pread64:error=EIO:when=6+"))
errors = said(trace, "error")
check(code == 0, f"failing reads: exit {code}: {err}")
check(len(errors) == 1 and "progress will not be kept" in errors[0],
      f"failing reads: one error saying progress is not kept: {errors}")
check(not damaged_copies(db_file), "failing reads are not damage")
check(stored(data) == 5, f"failing reads: the stored Level 5 survives, got {stored(data)}")

# --- Damaged files -------------------------------------------------------------------------


def scribble(path, offset, count):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(bytes((i * 131 + 7) % 256 for i in range(count)))


def prefs_page(path):
    db = sqlite3.connect(path)
    page = db.execute("SELECT rootpage FROM sqlite_schema WHERE name = 'prefs'").fetchone()[0]
    db.close()
    return page


def replace_with(path, make):
    if os.path.isdir(path):
        os.rmdir(path)
    elif os.path.exists(path):
        os.remove(path)
    make(path)


damages = [
    ("truncated", lambda p: os.truncate(p, 5000)),
    ("its header overwritten", lambda p: scribble(p, 0, 16)),
    ("its schema overwritten", lambda p: scribble(p, 100, 3996)),
    ("random bytes over the prefs page", lambda p: scribble(p, (prefs_page(p) - 1) * 4096, 4096)),
    ("a text file in its place", lambda p: replace_with(p, lambda q: open(q, "w").write("notes\n"))),
    ("a folder in its place", lambda p: replace_with(p, os.mkdir)),
]
for why, damage in damages:
    data = os.path.join(work, "damaged-" + why.replace(" ", "-"))
    store_with_level(data, 5)
    db_file = os.path.join(data, "prefs.sqlite3")
    damage(db_file)
    code, trace, err = run(data)
    warnings = said(trace, "warning")
    moved = damaged_copies(db_file)
    check(code == 0, f"{why}: exit {code}: {err}")
    check(len(warnings) == 1 and "damaged" in warnings[0], f"{why}: one warning: {warnings}")
    check(not said(trace, "error"), f"{why}: no error: {said(trace, 'error')}")
    check(len(moved) == 1, f"{why}: the file is kept aside once: {moved}")
    check(stored(data) == 1, f"{why}: the fresh store holds the first run's record")
    # The next start is an ordinary one; damaging the fresh file again keeps both copies.
    code, trace, err = run(data)
    check(code == 0 and not said(trace, "warning"), f"{why}: the next start is clean: {err}")
    damage(db_file)
    code, trace, err = run(data)
    check(code == 0 and len(damaged_copies(db_file)) == 2,
          f"{why}: a second damage is kept beside the first: {damaged_copies(db_file)}")

# --- A folder that cannot be written ---------------------------------------------------------
if os.geteuid() == 0:
    data = os.path.join(work, "read-only")
    store_with_level(data, 5)
    shutil.chown(data, "nobody", "nogroup")
    for name in os.listdir(data):
        shutil.chown(os.path.join(data, name), "nobody", "nogroup")
    os.chmod(data, 0o555)
    os.chmod(work, 0o755)
    as_nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
    before = open(os.path.join(data, "prefs.sqlite3"), "rb").read()
    code, trace, err = run(data, ["--bot", "--levels", "1", "--scene", "1"], prefix=as_nobody)
    errors = said(trace, "error")
    check(code == 0, f"read-only folder: exit {code}: {err}")
    check(loaded_level(trace) == 5, f"read-only folder: the stored level is played: {loaded_level(trace)}")
    check(len(errors) == 1 and "progress will not be kept" in errors[0],
          f"read-only folder: one error saying progress is not kept: {errors}")
    check(open(os.path.join(data, "prefs.sqlite3"), "rb").read() == before,
          "read-only folder: the file is as it was")
    fresh = os.path.join(work, "read-only-first-run")
    os.mkdir(fresh)
    shutil.chown(fresh, "nobody", "nogroup")
    os.chmod(fresh, 0o555)
    code, trace, err = run(fresh, prefix=as_nobody)
    check(code == 0 and len(said(trace, "error")) == 1,
          f"read-only folder, first run: exit {code}, errors {said(trace, 'error')}")
else:
    print("store test: not root, so the read-only folder is not tried")

# A full disk on a first run: every write of the file fails.
data = os.path.join(work, "full")
os.mkdir(data)
code, trace, err = run(data, prefix=strace("-e", "trace=pwrite64",
                                           "-e", "inject=pwrite64:error=ENOSPC"))
errors = said(trace, "error")
check(code == 0, f"full disk: exit {code}: {err}")
check(len(errors) == 1 and "progress will not be kept" in errors[0], f"full disk: {errors}")
check(loaded_level(trace) == 1, "full disk: the first run plays Level 1")

# --- Two copies on one folder ----------------------------------------------------------------
data = os.path.join(work, "two")
store_with_level(data, 11)
first = subprocess.Popen([dogrun, "--headless", "--frames", "1000000000", "--scene", "1",
                          "--data-dir", data, "--trace", "-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
first.stdout.readline()  # the first line comes after the store is open
code, trace, err = run(data, ["--bot", "--levels", "1", "--scene", "1"])
warnings = said(trace, "warning")
check(code == 0, f"second copy: exit {code}: {err}")
check(len(warnings) == 1 and "Another copy" in warnings[0], f"second copy: {warnings}")
check(loaded_level(trace) == 11, f"second copy plays the stored level: {loaded_level(trace)}")
check([e for e in trace if e.get("channel") == "OnWin"], "second copy won its round")
first.kill()  # SIGKILL
first.wait()
first.stdout.close()
check(stored(data) == 11, f"the second copy saved nothing: stored {stored(data)}")
code, trace, err = run(data)
check(code == 0 and not said(trace, "warning"), f"after a kill the folder is free: {said(trace, 'warning')}")

# --- Another program holds the write lock ----------------------------------------------------


def locked_run(data, release_before_close):
    """A round won while another connection holds BEGIN EXCLUSIVE; the lock goes when the
    program says where its rig ended (just before it closes the store), or after it exits."""
    holder = sqlite3.connect(os.path.join(data, "prefs.sqlite3"), isolation_level=None)
    holder.execute("BEGIN EXCLUSIVE")
    game = subprocess.Popen([dogrun, "--headless", "--bot", "--levels", "1", "--scene", "1",
                             "--data-dir", data, "--trace", "-"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    lines = []
    for line in game.stdout:
        lines.append(line)
        if release_before_close and "back rig ended" in line:
            holder.execute("ROLLBACK")
    code = game.wait(timeout=60)
    err = game.stderr.read()
    if holder.in_transaction:
        holder.execute("ROLLBACK")
    holder.close()
    return code, parse("".join(lines)), err


def analytics_rows(data):
    try:
        db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
        n = db.execute("SELECT count(*) FROM analytics").fetchone()[0]
        db.close()
    except sqlite3.Error as e:
        return f"unreadable ({e})"
    return n


for release in (True, False):
    what = "lock let go before the game closes" if release else "lock held to the end"
    data = os.path.join(work, "locked-" + str(release))
    store_with_level(data, 1)
    rows = analytics_rows(data)
    code, trace, err = locked_run(data, release)
    events = [e for e in trace if e["event"] == "analytics"]
    check(code == 0, f"{what}: exit {code}: {err}")
    check(len(said(trace, "warning", "write lock")) == 1,
          f"{what}: one warning for the record: {said(trace, 'warning')}")
    check(len(said(trace, "warning", "analytics queue")) == 1,
          f"{what}: one warning for the analytics, not one per event: {said(trace, 'warning')}")
    check(len(events) >= 2 and [e for e in trace if e.get("channel") == "OnWin"],
          f"{what}: the round is played and won")
    if release:
        check(not said(trace, "error"), f"{what}: no error: {said(trace, 'error')}")
        check(stored(data) == 2, f"{what}: the win is stored: {stored(data)}")
        check(analytics_rows(data) == rows + len(events), f"{what}: every event is written")
    else:
        check(len(said(trace, "error")) == 2, f"{what}: what could not be written is said: "
                                               f"{said(trace, 'error')}")
        check(stored(data) == 1, f"{what}: the record is as it was: {stored(data)}")
        db = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
        check(db.execute("PRAGMA integrity_check").fetchone()[0] == "ok", f"{what}: file sound")
        db.close()

os.chmod(work, 0o700)
for folder in glob.glob(os.path.join(work, "read-only*")):
    os.chmod(folder, 0o755)
shutil.rmtree(work)
if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("store end to end: ok")
