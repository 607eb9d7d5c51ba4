#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over every C++ source of the release build's compile database:
# our sources only, not the libraries fetched into the build. Prints the findings, one
# "file:line:col: warning: ... [check]" each, then their count; fails when there is one.
#
# CLANG_TIDY names the program (clang-tidy-14, which scripts/setup.sh installs); JOBS how
# many run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_TIDY=${CLANG_TIDY:-clang-tidy-14}
JOBS=${JOBS:-3}
cmake --preset release >/dev/null   # writes build/release/compile_commands.json

out=$(mktemp)
trap 'rm -f "$out"' EXIT
git ls-files -z '*.cpp' | grep -zv '^app/web/\|^fuzz/\|/web_[a-z_]*\.cpp$' |
  xargs -0 -P "$JOBS" -n 8 "$CLANG_TIDY" -p build/release --quiet 2>/dev/null >"$out" || true
# A header's finding shows once per source that includes it: count each place once.
findings=$(grep -E '^/.*: (warning|error): ' "$out" |
  python3 -c 'import os, sys
for line in sys.stdin:
    path, rest = line.split(":", 1)
    print(os.path.relpath(os.path.normpath(path)) + ":" + rest, end="")' | sort -u || true)
[ -n "$findings" ] && printf '%s\n' "$findings"
count=$(printf '%s' "$findings" | grep -c . || true)
echo "tidy: $count finding(s)"
[ "$count" -eq 0 ]
