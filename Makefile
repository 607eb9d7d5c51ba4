# The front door: every target installs what is missing, then builds with CMake.
JOBS ?= $(shell nproc)
export EMSDK_PYTHON ?= /usr/bin/python3
export NODE_PATH ?= /usr/share/nodejs

.PHONY: all setup build play test test-release test-web test-asan test-fuzz fuzz bench clean format

all: build

setup:
	@bash scripts/setup.sh

build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# A window where there is a display; headless with the trace and a picture where there is not.
play: build
	bash scripts/play.sh

test: setup test-release test-web test-asan test-fuzz
	@echo "make test: all stages passed"

test-release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)

# Compile the portable libraries with em++, so nothing the browser build cannot take creeps in.
test-web:
	emcmake cmake -S . -B build/web-check -DCMAKE_BUILD_TYPE=Release -DDOGRUN_WERROR=ON >/dev/null
	cmake --build build/web-check -j $(JOBS)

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

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
