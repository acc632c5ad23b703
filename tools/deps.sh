#!/usr/bin/env bash
# One list of the Debian packages Quorvel needs to build, test and run.
# Installs only what is missing; uses sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format-14
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libqt6svg6
  libgl-dev libxkbcommon-dev
  libyuv-dev libvpx-dev zlib1g-dev libicu-dev libheif-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libxcb1-dev libxcb-keysyms1-dev libxcb-xkb-dev libxcb-xtest0-dev xvfb
  fonts-dejavu-core fonts-material-design-icons-iconfont fontconfig
  fonts-urw-base35 fonts-gfs-didot fonts-comic-neue libfontconfig-dev
  ffmpeg
  xauth trayer dbus-daemon
  pipewire pipewire-bin libpipewire-0.3-dev libspa-0.2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
