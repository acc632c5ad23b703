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

# The tray application is not built yet: run what exists. The camera extension
# publishes the virtual camera, and the reader opens it as a call application
# would and saves what it shows (the placeholder card, as nothing feeds it) to
# the file named on the command line, else quorvel-camera.png here.
echo "The Quorvel tray application is not built yet; running the camera extension and its reader instead."
card="${1:-quorvel-camera.png}"
"$PREFIX/bin/quorvel-camera-extension" &
extension=$!
trap 'kill $extension 2>/dev/null || true' EXIT
sleep 1
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$PREFIX/bin/quorvel-camera-reader" --seconds 3 --png "$card"
echo "The virtual camera's picture was saved to $card"
