#!/usr/bin/env bash
# Builds the released binary build/velmor with profile feedback and
# link-time optimisation: an instrumented binary (in build/pgo/instrumented)
# plays a short bench and a perft, and the binary is then compiled with the
# profile that run left. Where the compiler cannot do either, or the training
# fails, it builds the plain -O3 binary instead. Further arguments go to the
# configuration of build/ (for example -DVELMOR_TESTS=ON).
#
# Environment: JOBS (parallel compile jobs), ARCH (a -march value such as
# native; empty for a binary that runs on any machine of its family).
set -u
extra=("$@")

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-2}
arch=${ARCH:-}
build=$root/build
instrumented=$build/pgo/instrumented
profile=$build/pgo/profile
stamp=$profile/trained.stamp

# Enough of the search and of the move generator to weigh every hot path,
# short enough to keep a fresh build quick.
training_bench_depth=7
training_perft_depth=5

plain_build() {
  echo "release-build: $1; building without profile feedback" >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_PGO= -DVELMOR_LTO=$lto \
    -DVELMOR_ARCH="$arch" "${extra[@]}" >/dev/null || exit 1
  cmake --build "$build" --target velmor -j "$jobs" || exit 1
  exit 0
}

lto=ON
if ! echo 'int main() { return 0; }' | ${CXX:-c++} -flto -x c++ - -o /dev/null 2>/dev/null; then
  lto=OFF
fi

# Step 1: the instrumented binary.
mkdir -p "$profile"
if ! echo 'int main() { return 0; }' | ${CXX:-c++} -fprofile-generate=/tmp -x c++ - -o /dev/null 2>/dev/null; then
  plain_build "the compiler has no profile-guided build"
fi
if ! cmake -S "$root" -B "$instrumented" -DCMAKE_BUILD_TYPE=Release -DVELMOR_TESTS=OFF -DVELMOR_PGO=generate \
       -DVELMOR_PGO_DIR="$profile" -DVELMOR_LTO=OFF -DVELMOR_ARCH="$arch" >/dev/null ||
   ! cmake --build "$instrumented" --target velmor -j "$jobs"; then
  plain_build "the instrumented build failed"
fi

# Step 2: a new instrumented binary gets a new profile.
if [ ! -f "$stamp" ] || [ "$instrumented/velmor" -nt "$stamp" ]; then
  rm -rf "$profile"
  mkdir -p "$profile"
  echo "release-build: training run (bench $training_bench_depth, perft $training_perft_depth)"
  if ! (cd "$profile" && "$instrumented/velmor" bench $training_bench_depth >/dev/null &&
        "$instrumented/velmor" perft $training_perft_depth >/dev/null); then
    rm -rf "$profile"
    plain_build "the training run failed"
  fi
  if ls "$profile"/*.profraw >/dev/null 2>&1; then
    # Clang leaves raw profiles that its own tool merges into one.
    merge=$(command -v llvm-profdata || ls /usr/bin/llvm-profdata-* 2>/dev/null | tail -n 1)
    if [ -z "$merge" ] || ! "$merge" merge -output="$profile/velmor.profdata" "$profile"/*.profraw; then
      rm -rf "$profile"
      plain_build "no llvm-profdata to merge the profile"
    fi
  fi
  touch "$stamp"
fi

# Step 3: the optimised binary. Profile-driven inlining can make the
# compiler warn where the plain build does not (warnings are errors); then
# the plain build serves.
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOR_PGO=use -DVELMOR_PGO_DIR="$profile" \
       -DVELMOR_LTO=$lto -DVELMOR_ARCH="$arch" "${extra[@]}" >/dev/null ||
   ! cmake --build "$build" --target velmor -j "$jobs"; then
  plain_build "the build with the profile failed"
fi
