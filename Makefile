# Thin wrapper over CMake: `make run` plays, `make test` checks everything.
JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 8 ] && n=8; echo $$n)

.PHONY: all release run deps test test-release test-sanitize test-fuzz test-32 test-tsan clean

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

test: test-release test-sanitize test-fuzz test-32 test-tsan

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

# 32-bit build in build-32/ (g++ -m32 from g++-multilib), GoogleTest built
# from its Debian source package for that target; runs the tests matching
# TESTS_32. Skipped without the multilib compiler. g++ 12 gives false
# -Wrestrict reports inside std::string for -m32 -O3; the 64-bit builds
# keep that warning.
TESTS_32 ?= board_|perft|eval|exchange|material|pawn|hash_
test-32: deps
	@if echo 'int main() { return 0; }' | $(CXX) -m32 -x c++ - -o /dev/null 2>/dev/null; then \
	  cmake -S /usr/src/googletest -B build-32/googletest -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_C_FLAGS=-m32 \
	    -DCMAKE_INSTALL_PREFIX=$(CURDIR)/build-32/gtest-install >/dev/null && \
	  cmake --build build-32/googletest -j $(JOBS) >/dev/null && \
	  cmake --install build-32/googletest >/dev/null && \
	  cmake -S . -B build-32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-m32 -Wno-restrict" \
	    -DCMAKE_PREFIX_PATH=$(CURDIR)/build-32/gtest-install -DVELMOR_TESTS=ON -DVELMOR_TEST_FILTER='$(TESTS_32)' >/dev/null && \
	  cmake --build build-32 --target velmor velmor_tests -j $(JOBS) && \
	  cd build-32 && ctest --output-on-failure -j $(JOBS) -R '$(TESTS_32)'; \
	else echo "test-32: no 32-bit compiler (package g++-multilib), skipped"; fi

# ThreadSanitizer build in build-tsan/: only the thread and poll tests run,
# as the CTest entry labelled tsan.
test-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_TESTS=ON -DVELMOR_TSAN=ON \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
	  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread >/dev/null
	cmake --build build-tsan --target velmor velmor_thread_tests -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -L tsan

clean:
	rm -rf build build-sanitize build-fuzz build-32 build-tsan
