#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs them on their seed corpora.
#
#   scripts/fuzz.sh ci     each target for a bounded time (FUZZ_SECONDS, default 11), all
#                          side by side: well under a minute of fuzzing in all
#   scripts/fuzz.sh long   each target for at least FUZZ_RUNS executions (default 10 million),
#                          side by side, then the execution counts (about an hour on 15 cores)
#
# The targets: the stored record, designer data loaded and played, 2D vectors, pointer
# scripts, the content check with the game's checks, the folder reader over generated trees,
# the font loader, the mesh builder and the command line.
#
# Fails on the first crash, leak, hang or broken round trip; the input that caused it is kept
# as build/fuzz/artifacts/<target>-crash-* (replay it: build/fuzz/fuzz/<target> FILE).
# Corpus entries found along the way go to build/fuzz/corpus/<target>, beside the seeds in
# fuzz/corpus/<target>, which are only read; copy an input worth keeping there by hand.
set -euo pipefail

mode="${1:-}"
if [ "$mode" != ci ] && [ "$mode" != long ]; then
  echo "usage: scripts/fuzz.sh ci|long" >&2
  exit 2
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
targets=(fuzz_record fuzz_content fuzz_vector2 fuzz_pointer_script
         fuzz_check fuzz_folder fuzz_font fuzz_mesh fuzz_options fuzz_store)
jobs="${JOBS:-$(nproc)}"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake -S "$root" -B "$build" \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DDOGRUN_BUILD_TESTS=OFF -DDOGRUN_BUILD_BENCH=OFF -DDOGRUN_BUILD_APP=OFF \
  -DDOGRUN_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/artifacts" "$build/logs"
# fuzz_folder builds its trees in a folder of its own under TMPDIR: one for this run, in memory
# where there is /dev/shm, removed at the end with whatever a killed worker left behind.
shm=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then shm=/dev/shm; fi
fuzz_tmp="$(mktemp -d "$shm/dogrun-fuzz.XXXXXX")"
trap 'rm -rf "$fuzz_tmp"' EXIT
# -timeout: one input running longer than this is a hang. -rss_limit_mb: a runaway allocation
# is a failure too. Leak detection is on (address sanitizer's default).
common=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
if [ "$mode" = ci ]; then
  limit=(-max_total_time="${FUZZ_SECONDS:-11}")
else
  limit=(-runs="${FUZZ_RUNS:-10000000}")
fi

# One execution costs from a few microseconds (the command line) to a millisecond or more (a
# world per input, a tree of files on disk). In the long run the slow targets get several
# workers each (libFuzzer's fork mode, which counts the executions of all its workers), in
# proportion to their cost, so that all finish at about the same time; the rest get one.
declare -A cost=([fuzz_content]=8 [fuzz_check]=8 [fuzz_folder]=12 [fuzz_font]=3 [fuzz_mesh]=2)
cores="${FUZZ_CORES:-$(nproc)}"
total_cost=0
for c in "${cost[@]}"; do total_cost=$((total_cost + c)); done
workers_for() {
  local c="${cost[$1]:-0}" w=1
  if [ "$c" -gt 0 ]; then w=$(( cores * c / total_cost )); fi
  if [ "$w" -lt 1 ]; then w=1; fi
  if [ "$w" -gt 8 ]; then w=8; fi
  echo "$w"
}

pids=()
for t in "${targets[@]}"; do
  extra=()
  workers="$(workers_for "$t")"
  if [ "$mode" = long ] && [ "$workers" -gt 1 ]; then extra=(-fork="$workers"); fi
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  dict=()
  if [ -f "$root/fuzz/$t.dict" ]; then dict=(-dict="$root/fuzz/$t.dict"); fi
  # The first corpus folder receives what the run finds; the seeds are read only.
  TMPDIR="$fuzz_tmp" "$build/fuzz/$t" "${common[@]}" "${limit[@]}" "${dict[@]}" "${extra[@]}" \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" "$root/fuzz/corpus/$t" \
    >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    log="$build/logs/$t.log"
    # One process's count, or in fork mode the parent's: its summary line, or failing that
    # (a worker's output can run into it) its last progress line "#N: cov: ...".
    runs="$(sed -n -e 's/^stat::number_of_executed_units: *//p' \
                   -e 's/.*INFO: fuzzed for \([0-9]*\) iterations.*/\1/p' \
                   -e 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)"
    secs="$(sed -n -e 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' \
                   -e 's/^INFO: exiting: .* time: \([0-9]*\)s.*/\1/p' "$log" | tail -1)"
    printf 'fuzz: %-20s %12s executions in %s s, no crash\n' "$t" "${runs:-?}" "${secs:-?}"
  else
    failed=1
    echo "fuzz: $t FAILED (log: $build/logs/$t.log)" >&2
    grep -E 'ERROR|runtime error|SUMMARY|^fuzz_' "$build/logs/$t.log" | head -20 >&2 || true
    ls "$build/artifacts/$t-"* 2>/dev/null | sed 's/^/fuzz:   input: /' >&2 || true
  fi
done
exit "$failed"
