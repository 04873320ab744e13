# Thin wrapper over CMake: `make run` plays, `make test` checks everything.
JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 8 ] && n=8; echo $$n)

.PHONY: all release run test test-release test-sanitize clean

all: release

release:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
	cmake --build build --target velmor -j $(JOBS)

run: release
	./build/velmor

test: test-release test-sanitize

test-release:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=ON >/dev/null
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-sanitize
