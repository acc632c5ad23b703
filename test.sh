#!/usr/bin/env bash
# Installs what is missing, builds with address and undefined-behaviour
# sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh

BUILD_DIR=${QUORVEL_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DQUORVEL_SANITIZE=ON \
  -DQUORVEL_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" "$@"
