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

# Started from the installed location, Quorvel installs its camera extension
# at the first start. A call application, or the reader, then sees the camera.
echo "Starting Quorvel from $PREFIX/bin/quorvel. To see what the Quorvel camera shows:"
echo "  $PREFIX/bin/quorvel-camera-reader --seconds 3 --png quorvel-camera.png"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The tray program needs a display; the camera does not.
  echo "There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running Quorvel on a virtual X server (xvfb-run), so the camera still works for call applications and the reader. Stop it with Ctrl+C."
  exec xvfb-run -a "$PREFIX/bin/quorvel" "$@"
fi
exec "$PREFIX/bin/quorvel" "$@"
