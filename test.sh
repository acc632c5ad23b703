#!/usr/bin/env bash
# Installs what is missing, then builds twice and runs every test in both
# builds: once with address and undefined-behaviour sanitizers at -O0, once
# optimised (Release), since some faults show only at one of them. Arguments
# are passed to both ctest runs (for example -R tst_templatejson).
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
# The floors and the house format first: each takes a moment and names the
# file that breaks it.
./tools/check-layering.sh
./tools/check-format.sh

SANITIZE_DIR=${QUORVEL_TEST_BUILD_DIR:-build-test}
RELEASE_DIR=${QUORVEL_TEST_RELEASE_BUILD_DIR:-build-test-release}
JOBS=${QUORVEL_TEST_JOBS:-$(nproc)}

# Line tables are enough for the sanitizers' stack traces and keep the build a
# fraction of the size of full debug information.
cmake -S . -B "$SANITIZE_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DQUORVEL_SANITIZE=ON \
  -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$SANITIZE_DIR" --parallel "$JOBS"

# The benchmarks are built here too, so they keep compiling. The fuzz targets
# are built with clang the same way whatever the build type, so they are built
# and run once, in the sanitizer build above.
cmake -S . -B "$RELEASE_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_SANITIZE=OFF \
  -DQUORVEL_BUILD_BENCH=ON \
  -DQUORVEL_FUZZ=OFF
cmake --build "$RELEASE_DIR" --parallel "$JOBS"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0

status=0
for dir in "$SANITIZE_DIR" "$RELEASE_DIR"; do
  echo "== Tests in $dir"
  (cd "$dir" && ctest --output-on-failure --parallel "$JOBS" "$@") || status=1
done
if [ "$status" -ne 0 ]; then
  echo "Some tests failed (see above)." >&2
fi
exit "$status"
