#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and nothing when all are present.
# Usage: scripts/deps.sh [extra-package...]
set -euo pipefail

packages=(
  g++ cmake make pkg-config clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev qt6-svg-dev libx11-dev
  librtmidi-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  jackd2 libjack-jackd2-dev libasound2-dev
  pipewire pipewire-jack wireplumber dbus-x11
  qemu-system-x86 busybox-static cpio xz-utils
  xvfb xauth xdotool x11-utils fonts-dejavu-core fonts-dejavu-extra tesseract-ocr
  libxcomposite-dev libxtst-dev
  dbus-daemon at-spi2-core libatspi2.0-dev
  help2man desktop-file-utils appstream dpkg-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
