#!/usr/bin/env bash
# The browser build's sizes and load times (make web first), as the "Browser build" section
# of docs/benchmarks.md: scripts/web_sizes.py for the sizes, bench/web/first_frame.mjs for the
# times (headless Chromium, the median of 3 runs). Used by `make bench-web`; `make bench`
# keeps the section as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/benchmarks.md
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The browser test's playwright-core drives Chromium here too.
wanted=$(node -p 'require("./tests/web/package.json").dependencies["playwright-core"]')
have=$(node -p 'try { require("./tests/web/node_modules/playwright-core/package.json").version } catch { "" }')
if [ "$have" != "$wanted" ]; then
  (cd tests/web && npm install --no-save --no-package-lock --no-audit --no-fund --loglevel=error)
fi

echo "web-bench: load times (a few minutes)" >&2
timeout --kill-after=10 600 node bench/web/first_frame.mjs --dir build/web --runs 3 --markdown > "$tmp/timings.md"
python3 scripts/web_sizes.py --dir build/web --markdown --timings "$tmp/timings.md" > "$tmp/section.md"

# Replace the section (from its heading to the next "## " heading or the end), or add it.
python3 - "$out" "$tmp/section.md" <<'PY'
import re, sys
path, section = sys.argv[1], open(sys.argv[2]).read().rstrip("\n") + "\n"
text = open(path).read() if __import__("os").path.exists(path) else "# Benchmarks\n"
pattern = re.compile(r"^## Browser build\n.*?(?=^## |\Z)", re.S | re.M)
if pattern.search(text):
    text = pattern.sub(lambda m: section + ("\n" if m.end() < len(text) else ""), text, count=1)
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w").write(text)
PY
echo "web-bench: wrote the browser build's section of $out" >&2
