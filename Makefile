# SPDX-License-Identifier: GPL-3.0-or-later
# The two set-up commands of the README (./run and ./test, which install make
# too, then call these), and a few more for developers.
#   make run      install what running needs, build build/ddsvfo, start it here
#   make test     install what the tests need, build, run every test
#   make bench    build and run the benchmarks
#   make asan     the tests again under AddressSanitizer and UBSan
#   make fuzz     the libFuzzer targets, FUZZ_SECONDS each (default 60)
#   make test-aarch64  the aarch64 cross build, its tests under qemu-user
#   make test-armhf    the same for armhf (32-bit Arm)
#   make install  the program, its manual page and README under PREFIX
#   make deb      a Debian package in build/package/ (CPack); ARCH=arm64 or
#                 ARCH=armhf: of the cross build, in build-aarch64/package/ or
#                 build-armhf/package/

MAKEFLAGS += --no-print-directory

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?= /usr/local
ARCH ?=

.PHONY: run test test-aarch64 test-armhf bench asan fuzz install deb deps deps-run deps-aarch64 \
	deps-armhf build build-run clean

# What the program needs to build, and everything the tests need besides.
deps-run:
	@scripts/install-deps run

deps:
	@scripts/install-deps test

deps-aarch64:
	@scripts/install-deps aarch64

deps-armhf:
	@scripts/install-deps armhf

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

# The same for 32-bit Arm (armhf, the 32-bit Raspberry Pi OS).
test-armhf: deps-armhf
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target ddsvfo
	@cmake --preset armhf >/dev/null
	@cmake --build --preset armhf -j $(JOBS)
	cd build-armhf && ctest -j $(JOBS) --output-on-failure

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

# ARCH names a Debian architecture: this machine's by default, or arm64 or
# armhf, cross-built by the preset of that name. dpkg-shlibdeps computes the
# dependencies from the libraries of that architecture (DEB_HOST_ARCH).
cross_preset_arm64 = aarch64
cross_preset_armhf = armhf
ifeq ($(filter-out $(shell dpkg --print-architecture 2>/dev/null),$(ARCH)),)
deb: build
	cd build && cpack -G DEB
else ifneq ($(cross_preset_$(ARCH)),)
deb: deps-$(cross_preset_$(ARCH))
	@cmake --preset $(cross_preset_$(ARCH)) >/dev/null
	@cmake --build --preset $(cross_preset_$(ARCH)) -j $(JOBS)
	cd build-$(cross_preset_$(ARCH)) && DEB_HOST_ARCH=$(ARCH) cpack -G DEB
else
deb:
	@echo "make deb: ARCH is $(shell dpkg --print-architecture 2>/dev/null), arm64 or armhf" >&2; exit 2
endif

clean:
	rm -rf build build-asan build-fuzz build-run build-aarch64 build-armhf
