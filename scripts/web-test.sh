#!/usr/bin/env bash
# The browser test of build/web (make web first): installs the pinned playwright-core into
# tests/web/node_modules when it is missing or another version, then runs tests/web in
# headless Chromium, bounded in time. Used by `make test-web`.
set -euo pipefail
cd "$(dirname "$0")/.."

wanted=$(node -p 'require("./tests/web/package.json").dependencies["playwright-core"]')
have=$(node -p 'try { require("./tests/web/node_modules/playwright-core/package.json").version } catch { "" }')
if [ "$have" != "$wanted" ]; then
  echo "web-test: installing playwright-core $wanted into tests/web/node_modules"
  (cd tests/web && npm install --no-save --no-package-lock --no-audit --no-fund --loglevel=error)
fi

# node's own test runner (its default report); the summary closes the output. The build's
# own steps on small fixtures, then the game in the browser; four minutes at most.
timeout --kill-after=10 240 node --test --test-concurrency=1 tests/web/build.test.mjs tests/web/phone.test.mjs
