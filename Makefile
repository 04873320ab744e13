# Thin wrapper over CMake: `make run` plays, `make test` checks everything.
JOBS ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 8 ] && n=8; echo $$n)

.PHONY: all release run deps test test-release test-sanitize clean

all: release

release:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF >/dev/null
	cmake --build build --target velmor -j $(JOBS)

run: release
	./build/velmor

test: test-release test-sanitize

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
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  fi; \
	fi

test-release: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=ON >/dev/null
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-sanitize
