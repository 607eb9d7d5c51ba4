#!/usr/bin/env bash
# The house style (.clang-format) over every C++ source the repository tracks.
#
#   scripts/format.sh            reformat the files in place
#   scripts/format.sh --check    change nothing; list each difference and fail if there is one
#   scripts/format.sh --count    change nothing; print how many lines a reformat would change
#
# CLANG_FORMAT names the program (clang-format-14, which scripts/setup.sh installs); JOBS
# how many run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
JOBS=${JOBS:-3}
export CLANG_FORMAT

case "${1:-}" in
  "")
    git ls-files -z '*.h' '*.cpp' | xargs -0 -P "$JOBS" -n 25 "$CLANG_FORMAT" -i
    ;;
  --check)
    if ! git ls-files -z '*.h' '*.cpp' |
        xargs -0 -P "$JOBS" -n 25 "$CLANG_FORMAT" --dry-run -Werror; then
      echo "format: the sources above differ from .clang-format (scripts/format.sh fixes them)" >&2
      exit 1
    fi
    echo "format: every source follows .clang-format"
    ;;
  --count)
    # Lines of the tree that a reformat would rewrite or remove.
    git ls-files -z '*.h' '*.cpp' |
      xargs -0 -P "$JOBS" -n 25 bash -c \
        'for f; do "$CLANG_FORMAT" "$f" | diff "$f" - | grep -c "^<" || true; done' _ |
      awk '{ n += $1 } END { print n + 0 }'
    ;;
  *)
    echo "usage: scripts/format.sh [--check | --count]" >&2
    exit 2
    ;;
esac
