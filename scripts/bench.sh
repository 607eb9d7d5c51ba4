#!/usr/bin/env bash
# Runs every benchmark of the release build and writes a one-line summary of each to
# docs/benchmarks.md. An optional argument names another build folder (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/benchmarks.md
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The browser build's section is make bench-web's: kept as it is.
web_section=$(sed -n '/^## Browser build$/,$p' "$out" 2>/dev/null || true)
{
  echo "# Benchmarks"
  echo
  echo "Refreshed by \`make bench\` on $(date -u +%Y-%m-%d) ($(nproc) cores). Real time per iteration; counters as reported."
  echo
  echo "Peers in bench_physics (each checked against the geometry's entry and exit counts first):"
  echo "BulletContactTest is a btCollisionWorld::contactTest of the mover per step; BulletGhost a"
  echo "btPairCachingGhostObject mover in Bullet's AABB tree, its pairs updated once per step;"
  echo "BulletAabbTest one aabbTest of the mover's box against the tree per step (the least Bullet"
  echo "can do). The lane verdict compares ours with the fastest of them; the crowd (100 movers) with"
  echo "the ghost objects. Repeated benchmarks report mean, median, deviation; verdicts use medians."
  echo
  echo "| benchmark | time | counters |"
  echo "|---|---|---|"
} > "$out"
for exe in $(find "${1:-build/release}/bench" -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  name=$(basename "$exe")
  echo "running $name" >&2
  DOGRUN_BENCH_DIR="$tmp" "$exe" --benchmark_out="$tmp/$name.json" --benchmark_out_format=json \
    --benchmark_min_time=0.2 > "$tmp/$name.txt" 2>&1 || true
  # Benchmarks that print a verdict line of their own (the physics peer ratio) keep it.
  verdict=$(grep -E "faster|slower" "$tmp/$name.txt" | tail -n 1 || true)
  python3 - "$tmp/$name.json" >> "$out" <<'PY'
import json, sys
try:
    data = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(0)
skip = {"name","run_name","run_type","repetitions","repetition_index","threads","iterations",
        "real_time","cpu_time","time_unit","family_index","per_family_instance_index",
        "aggregate_name","aggregate_unit","error_occurred","error_message","label"}
for b in data.get("benchmarks", []):
    counters = ", ".join(f"{k} {v:.4g}" for k, v in b.items()
                         if k not in skip and isinstance(v, (int, float)))
    label = b.get("label", "")
    if label:
        counters = (counters + ", " if counters else "") + label
    print(f"| {b['name']} | {b['real_time']:.4g} {b['time_unit']} | {counters} |")
PY
  if [ -n "$verdict" ]; then echo "| $name | | $verdict |" >> "$out"; fi
done
# The program itself: start-up to the first frame (headless and in an offscreen window) and
# peak memory.
echo "running start-up" >&2
python3 scripts/startup_bench.py "${1:-build/release}" >> "$out" || true
if [ -n "$web_section" ]; then printf '\n%s\n' "$web_section" >> "$out"; fi
echo "wrote $out" >&2
