# The two set-up commands of the README, and a few more for developers.
#   make run      install what running needs, build build/ddsvfo, start it here
#   make test     install what the tests need, build, run every test
#   make bench    build and run the benchmarks
#   make asan     the tests again under AddressSanitizer and UBSan
#   make fuzz     the libFuzzer targets, FUZZ_SECONDS each (default 60)
#   make test-aarch64  the aarch64 cross build, its tests under qemu-user
#   make install  the program, its manual page and README under PREFIX
#   make deb      a Debian package in build/package/ (CPack)

MAKEFLAGS += --no-print-directory

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: run test test-aarch64 bench asan fuzz install deb deps deps-run deps-aarch64 build \
	build-run clean

# What the program needs to build, and everything the tests need besides.
deps-run:
	@scripts/install-deps run

deps:
	@scripts/install-deps test

deps-aarch64:
	@scripts/install-deps aarch64

# The program alone: no test library needed (DDSVFO_TESTS=AUTO).
build-run: deps-run
	@cmake --preset default -DDDSVFO_TESTS=AUTO >/dev/null
	@cmake --build --preset default -j $(JOBS) --target ddsvfo

build: deps
	@cmake --preset default -DDDSVFO_TESTS=ON >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build-run
	./build/ddsvfo $(ARGS)

test: build
	cd build && ctest -j $(JOBS) --output-on-failure

# The unit and end-to-end tests of the aarch64 build, each program run through
# qemu-user, and this machine's program beside it: the same keys must leave the
# same settings file and port trace on both.
test-aarch64: deps-aarch64
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target ddsvfo
	@cmake --preset aarch64 >/dev/null
	@cmake --build --preset aarch64 -j $(JOBS)
	cd build-aarch64 && ctest -j $(JOBS) --output-on-failure

bench: build
	@scripts/run-benchmarks

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j $(JOBS) --output-on-failure

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@scripts/run-fuzz $(FUZZ_SECONDS)

install: build-run
	@cmake --build --preset default -j $(JOBS) --target docs
	cmake --install build --prefix "$(PREFIX)"

deb: build
	cd build && cpack -G DEB

clean:
	rm -rf build build-asan build-fuzz build-run build-aarch64
