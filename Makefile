# The two set-up commands of the README, and a few more for developers.
#   make run    install what is missing, build, start build/ddsvfo here
#   make test   install what is missing, build, run every test
#   make bench  build and run the benchmarks
#   make asan   the tests again under AddressSanitizer and UBSan
#   make fuzz   the libFuzzer targets, FUZZ_SECONDS each (default 60)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test bench asan fuzz deps build clean

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	./build/ddsvfo $(ARGS)

test: build
	cd build && ctest -j $(JOBS) --output-on-failure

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

clean:
	rm -rf build build-asan build-fuzz
