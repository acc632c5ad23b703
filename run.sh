#!/usr/bin/env bash
# Installs what is missing, builds Release, installs into ~/.local and starts
# Quorvel.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh

PREFIX=${QUORVEL_PREFIX:-$HOME/.local}
BUILD_DIR=${QUORVEL_RUN_BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" \
  -DQUORVEL_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
cmake --install "$BUILD_DIR"

if [ -x "$PREFIX/bin/quorvel" ]; then
  exec "$PREFIX/bin/quorvel" "$@"
fi

echo "The Quorvel application itself is not built yet. Installed into $PREFIX:"
ls "$PREFIX/bin" 2>/dev/null | grep -i quorvel || echo "  (no programs yet: the libraries are built and tested by ./test.sh)"
