# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README; both install what is missing first.
JOBS ?= $(shell nproc)
SAN_ENV = ASAN_OPTIONS=detect_leaks=1 \
          LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: help deps run test format-check build-release package bench book puzzles

help:
	@echo "make run    install what is missing, build, and start Quorvel"
	@echo "make test   install what is missing, build, and run every test"

deps:
	@scripts/install-deps

build-release: deps
	cmake --preset release $(WARNINGS) >/dev/null
	cmake --build --preset release -j $(JOBS)

run: build-release
	build/release/app/QuorvelGame

# The tests build with warnings as errors (a plain make run does not, so that a newer
# compiler's new warnings never stop a player), check the sources' format first, build the
# programs without a window once more at -O3 (whose inlining finds warnings -O2 does not),
# and run the threaded tests once more under ThreadSanitizer (without address randomisation,
# which some kernels make too wide for it).
test: WARNINGS = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
test: format-check build-release
	ctest --preset release -j $(JOBS)
	cmake --preset o3 $(WARNINGS) >/dev/null
	cmake --build --preset o3 -j $(JOBS)
	cmake --preset sanitize $(WARNINGS) >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	$(SAN_ENV) ctest --preset sanitize -j $(JOBS)
	cmake --preset tsan $(WARNINGS) >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	setarch $$(uname -m) -R ctest --preset tsan -j $(JOBS)
	cmake --preset fuzz $(WARNINGS) >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

format-check: deps
	scripts/check-format

# A Debian package in build/package, installable with apt-get install ./build/package/quorvel_*.deb
package: build-release
	cpack --config build/release/CPackConfig.cmake -B build/package

bench: build-release
	bench/run build/release

# The opening book: every position with at most BOOK_DEPTH balls, in BOOK_SHARDS shards run by
# GNU parallel on every core (scripts/build-book says how to use other machines too). Hours of
# work; each finished shard is a file in solver/book-shards/, and a stopped run goes on.
BOOK_DEPTH ?= 12
BOOK_SHARDS ?= 1200
book: build-release
	scripts/build-book --depth $(BOOK_DEPTH) --shards $(BOOK_SHARDS)

# The puzzle collection, in shards as the book is (scripts/build-puzzles); a stopped run goes on.
PUZZLE_GAMES ?= 6000
PUZZLE_SHARDS ?= 120
puzzles: build-release
	scripts/build-puzzles --games $(PUZZLE_GAMES) --shards $(PUZZLE_SHARDS)
