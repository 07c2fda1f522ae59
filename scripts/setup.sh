#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tarvik need, then fetches
# the fonts the launcher embeds. Run it as yourself: when packages are missing and it cannot
# install them, it prints the one command to run as root, then you run it again.
# Safe to run again: it only installs and fetches what is missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libzip-dev zlib1g-dev libsqlite3-dev
  libpcre2-dev libmd4c-dev libcpp-httplib-dev
  qt6-base-dev qt6-svg-dev libgl-dev libqt6opengl6-dev fonttools python3-brotli
  xvfb xauth dbus-daemon libgl1-mesa-dri libglx-mesa0 default-jdk-headless zip unzip
  curl aria2 pci.ids xdg-utils
  clang libclang-rt-14-dev
  qt6-image-formats-plugins imagemagick
  qt6-webengine-dev libnss3-tools libx11-dev libxcb1-dev
  dbus at-spi2-core libatspi2.0-dev libxtst-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
# npm fetches the fonts; a machine that already has an npm of its own keeps it.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=(sudo -n)
  else
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    echo "setup: run this as root, then run this command again as yourself:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The fonts are part of the program: without them there is nothing to build.
if ! "$root/launcher/app-native/toolkit/fonts/fetch.sh"; then
  echo "setup: the launcher's fonts could not be fetched with npm (see the error above); check the network or the npm registry setting and run setup again" >&2
  exit 1
fi
