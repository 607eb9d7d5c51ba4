# The front door: every target installs what is missing, then builds with CMake.
JOBS ?= $(shell nproc)
export EMSDK_PYTHON ?= /usr/bin/python3
export NODE_PATH ?= /usr/share/nodejs

.PHONY: all setup build play playtest web serve test test-release test-web test-asan test-fuzz fuzz bench bench-web soak clean format format-check

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# A window where there is a display; headless with the trace and a picture where there is not.
# Builds the program alone: the tests and benchmarks are make test's.
play: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target dogrun
	bash scripts/play.sh

# Every level played by the playtesting machines and thumbs, the table into docs/levels.md.
playtest: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target dogrun
	JOBS=$(JOBS) bash scripts/playtest.sh

test: setup format-check test-release test-web test-asan test-fuzz
	@echo "make test: all stages passed"

test-release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

# The browser build (em++, WebGL2): a static folder build/web/ that any web server serves:
# index.html, manifest.webmanifest, sw.js and icons, the program's files named by their
# content (dogrun.<hash>.js, .wasm, .data), .gz and .br beside every file over 1 KB. It
# compiles every library with em++ too, so nothing the browser build cannot take creeps in.
web: setup
	emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=MinSizeRel -DDOGRUN_WERROR=ON \
		-DDOGRUN_WEB_DIR=$(CURDIR)/build/web >/dev/null
	cmake --build build/web-build -j $(JOBS)

# Plays the browser build at http://127.0.0.1:8000/ (PORT=... for another port), with the
# pre-compressed files and the cache headers a real host would send (scripts/web_serve.py).
PORT ?= 8000
serve: web
	python3 scripts/web_serve.py --dir build/web --port $(PORT)

# The browser build, then its test in headless Chromium with a phone profile (tests/web).
test-web: web
	bash scripts/web-test.sh

test-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Each libFuzzer target for a few seconds on its seed corpus, side by side (clang build in
# build/fuzz); a minute or less in all.
test-fuzz:
	JOBS=$(JOBS) bash scripts/fuzz.sh ci

# By hand: each fuzzer for at least ten million executions, with the counts at the end.
fuzz: setup
	JOBS=$(JOBS) bash scripts/fuzz.sh long

bench: build
	bash scripts/bench.sh

# The browser build's sizes and load times (slow 4G, repeat visits), into docs/benchmarks.md.
bench-web: web
	bash scripts/web-bench.sh

# By hand: the sanitizer build plays SOAK_ROUNDS rounds with the autopilot; the script checks
# for sanitizer reports, warnings or errors in the trace, and memory growth.
SOAK_ROUNDS ?= 1000
soak: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target dogrun
	python3 scripts/soak.py --build build/asan --rounds $(SOAK_ROUNDS)

# The house style (.clang-format): format rewrites every tracked C++ source, format-check
# changes nothing and fails on any difference.
format: setup
	JOBS=$(JOBS) bash scripts/format.sh

format-check: setup
	JOBS=$(JOBS) bash scripts/format.sh --check

clean:
	rm -rf build
