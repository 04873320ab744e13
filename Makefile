# Thin wrapper over CMake: `make run` plays, `make test` checks everything.
JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 8 ] && n=8; echo $$n)

.PHONY: all release run deps test test-native test-release test-sanitize test-fuzz test-32 test-tsan test-cross \
  windows armel arm64 install uninstall dist clean

all: release

# ARCH=native builds for this machine's own instruction set; the default
# binary runs on any machine of the compiler's target family.
ARCH ?=

# build/velmor with profile feedback and link-time optimisation where the
# compiler has them (tools/release-build.sh), else the plain -O3 build.
release:
	JOBS=$(JOBS) ARCH=$(ARCH) tools/release-build.sh -DVELMOR_TESTS=OFF

run: release
	./build/velmor

# Everything; test-native leaves out the emulated cross builds (quicker).
test: test-native test-cross
test-native: test-release test-sanitize test-fuzz test-32 test-tsan

# Debian packages the tests need (tools/debian-packages.txt, one per line,
# '#' starts a comment): installed when missing, only when running as root.
deps:
	@if [ "$$(id -u)" = 0 ] && [ -f tools/debian-packages.txt ]; then \
	  missing=""; \
	  for p in $$(sed -e 's/#.*//' tools/debian-packages.txt); do \
	    dpkg-query -W -f='$${Status}' "$$p" 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	  done; \
	  if [ -n "$$missing" ]; then \
	    echo "installing:$$missing"; \
	    apt-get -o DPkg::Lock::Timeout=600 update -qq && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $$missing; \
	  fi; \
	fi

# The tests drive the released binary; the test programs themselves link
# the plain -O3 library.
test-release: deps
	JOBS=$(JOBS) ARCH=$(ARCH) tools/release-build.sh -DVELMOR_TESTS=ON
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Sanitize -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets, built with clang in build-fuzz/; each runs for
# FUZZ_SECONDS on its seed corpus. Skipped without clang's fuzzer runtime.
FUZZ_SECONDS ?= 10
test-fuzz: deps
	@if echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
	    | clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then \
	  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DVELMOR_TESTS=ON -DVELMOR_FUZZ=ON -DVELMOR_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null && \
	  cmake --build build-fuzz --target velmor_fuzzers -j $(JOBS) && \
	  cd build-fuzz && ctest --output-on-failure -j $(JOBS) -L fuzz; \
	else echo "test-fuzz: clang++ with libFuzzer not found (packages clang, libclang-rt-14-dev), skipped"; fi

# 32-bit build in build-32/ (g++ -m32 from g++-12-multilib), GoogleTest built
# from its Debian source package for that target; builds and runs the test
# folders named in TESTS_32 (tests/<folder>/, CTest label <folder>). Skipped
# without the multilib compiler. g++ 12 gives false
# -Wrestrict reports inside std::string for -m32 -O3; the 64-bit builds
# keep that warning. The kernel's <asm/...> headers serve both word sizes;
# without the unversioned gcc-multilib (which cannot be installed beside the
# ARM cross compilers) -m32 does not find them, so they are searched last in
# the 64-bit multiarch folder.
TESTS_32 ?= board eval search protocol uci
empty :=
space := $(empty) $(empty)
M32_FLAGS := -m32 -idirafter /usr/include/$(shell $(CXX) -print-multiarch 2>/dev/null)
test-32: deps
	@if printf '#include <cerrno>\n#include <thread>\nint main() { return errno; }\n' | \
	    $(CXX) $(M32_FLAGS) -x c++ - -o /dev/null 2>/dev/null; then \
	  cmake -S /usr/src/googletest -B build-32/googletest -DCMAKE_CXX_FLAGS="$(M32_FLAGS)" -DCMAKE_C_FLAGS="$(M32_FLAGS)" \
	    -DCMAKE_INSTALL_PREFIX=$(CURDIR)/build-32/gtest-install >/dev/null && \
	  cmake --build build-32/googletest -j $(JOBS) >/dev/null && \
	  cmake --install build-32/googletest >/dev/null && \
	  cmake -S . -B build-32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$(M32_FLAGS) -Wno-restrict" \
	    -DCMAKE_PREFIX_PATH=$(CURDIR)/build-32/gtest-install -DVELMOR_TESTS=ON \
	    -DVELMOR_TEST_FOLDERS='$(subst $(space),;,$(strip $(TESTS_32)))' >/dev/null && \
	  cmake --build build-32 --target velmor velmor_tests -j $(JOBS) && \
	  cd build-32 && ctest --output-on-failure -j $(JOBS) -L '^($(subst $(space),|,$(strip $(TESTS_32))))$$'; \
	else echo "test-32: no 32-bit compiler (package g++-12-multilib), skipped"; fi

# ThreadSanitizer build in build-tsan/: only the engine and the tests in
# tests/threads (several search threads, polling beside them) are built and
# run, as the CTest entries labelled threads.
test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_TESTS=ON -DVELMOR_TSAN=ON \
	  -DVELMOR_TEST_FOLDERS=threads \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
	  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread >/dev/null
	cmake --build build-tsan --target velmor velmor_tests -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -L '^threads$$'

# Cross builds from Debian's tool-chains (cmake/toolchain-*.cmake): plain
# -O3 with link-time optimisation, no profile (its training run would need
# the emulator), linked statically so that the one file is all a user needs.
#   windows: build-windows/velmor.exe  (MinGW-w64, posix threads)
#   armel:   build-armel/velmor        (ARMv5TE, soft-float, no FPU needed)
#   arm64:   build-arm64/velmor        (AArch64)
CROSS_TARGETS := windows armel arm64
cross_compiler_windows := x86_64-w64-mingw32-g++-posix
cross_compiler_armel := arm-linux-gnueabi-g++
cross_compiler_arm64 := aarch64-linux-gnu-g++
cross_package_windows := g++-mingw-w64-x86-64-posix
cross_package_armel := g++-arm-linux-gnueabi
cross_package_arm64 := g++-aarch64-linux-gnu
cross_binary_windows := build-windows/velmor.exe
cross_binary_armel := build-armel/velmor
cross_binary_arm64 := build-arm64/velmor

define cross_build
	@command -v $(cross_compiler_$(1)) >/dev/null || \
	  { echo "$(1): $(cross_compiler_$(1)) not found (package $(cross_package_$(1)))"; exit 1; }
	cmake -S . -B build-$(1) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-$(1).cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF -DVELMOR_STATIC=ON -DVELMOR_LTO=ON >/dev/null
	cmake --build build-$(1) --target velmor -j $(JOBS)
endef

windows:
	$(call cross_build,windows)
armel:
	$(call cross_build,armel)
arm64:
	$(call cross_build,arm64)

# Each cross binary under its emulator (Wine, qemu user mode) beside a native
# build in build-cross/: bench node count, perft output, a UCI session, and
# how the file is linked (tests/cmake/cross.cmake). A target whose
# tool-chain is missing is skipped with a message.
test-cross: deps
	@set -e; args=""; built=""; \
	for t in $(CROSS_TARGETS); do \
	  case $$t in \
	    windows) c=$(cross_compiler_windows); p=$(cross_package_windows); e=wine; b=$(cross_binary_windows); v=WINDOWS;; \
	    armel) c=$(cross_compiler_armel); p=$(cross_package_armel); e=qemu-arm; b=$(cross_binary_armel); v=ARMEL;; \
	    arm64) c=$(cross_compiler_arm64); p=$(cross_package_arm64); e=qemu-aarch64; b=$(cross_binary_arm64); v=ARM64;; \
	  esac; \
	  if ! command -v $$c >/dev/null; then \
	    echo "test-cross: $$c not found (package $$p), $$t skipped"; args="$$args -DVELMOR_CROSS_$$v="; \
	  elif ! command -v $$e >/dev/null; then \
	    echo "test-cross: $$e not found (see tools/debian-packages.txt), $$t skipped"; args="$$args -DVELMOR_CROSS_$$v="; \
	  else \
	    $(MAKE) --no-print-directory $$t; args="$$args -DVELMOR_CROSS_$$v=$(CURDIR)/$$b"; built="$$built $$t"; \
	  fi; \
	done; \
	if [ -z "$$built" ]; then echo "test-cross: no cross tool-chain found, skipped"; exit 0; fi; \
	cmake -S . -B build-cross -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=ON $$args >/dev/null; \
	cmake --build build-cross --target velmor velmor_cross_tests -j $(JOBS); \
	cd build-cross && ctest --output-on-failure -j $(JOBS) -L cross

# make install [PREFIX=/usr/local] [DESTDIR=...]: the binary (BINARY, built
# first when missing) and its manual page.
PREFIX ?= /usr/local
BINARY ?= build/velmor
install: $(BINARY)
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man6
	install -m 755 $(BINARY) $(DESTDIR)$(PREFIX)/bin/velmor
	install -m 644 docs/velmor.6 $(DESTDIR)$(PREFIX)/share/man/man6/velmor.6

uninstall:
	rm -f $(DESTDIR)$(PREFIX)/bin/velmor $(DESTDIR)$(PREFIX)/share/man/man6/velmor.6

build/velmor:
	$(MAKE) --no-print-directory release

# One archive per platform in dist/, each a folder holding the binary, the
# README and the manual page.
VERSION := $(shell sed -n 's/.*"Velmor \([0-9][0-9.]*\)".*/\1/p' src/main.cpp | head -n 1)
dist: release windows armel arm64
	@set -e; rm -rf dist; mkdir -p dist/stage; \
	for p in linux-x86-64:build/velmor linux-armel:$(cross_binary_armel) linux-arm64:$(cross_binary_arm64) \
	    windows-x86-64:$(cross_binary_windows); do \
	  name=velmor-$(VERSION)-$${p%%:*}; binary=$${p#*:}; \
	  mkdir -p dist/stage/$$name; \
	  cp $$binary README.md docs/velmor.6 dist/stage/$$name/; \
	  case $$name in \
	    *windows*) (cd dist/stage && zip -q -r ../$$name.zip $$name);; \
	    *) tar -C dist/stage --owner=0 --group=0 -czf dist/$$name.tar.gz $$name;; \
	  esac; \
	  echo "dist: $$name"; \
	done; \
	rm -rf dist/stage

clean:
	rm -rf build build-sanitize build-fuzz build-32 build-tsan build-cross build-windows build-armel build-arm64 dist
