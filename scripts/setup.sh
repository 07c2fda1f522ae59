#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tarvik need.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libzip-dev libsqlite3-dev
  libpcre2-dev libmd4c-dev libcpp-httplib-dev
  qt6-base-dev qt6-svg-dev libgl-dev libqt6opengl6-dev fonttools python3-brotli
  xvfb xauth libgl1-mesa-dri libglx-mesa0 default-jdk-headless zip unzip
  curl aria2 pci.ids
  clang libclang-rt-14-dev
)

# The fonts the launcher embeds (npm packages at pinned versions); never fatal.
"$(dirname "${BASH_SOURCE[0]}")/../launcher/app-native/toolkit/fonts/fetch.sh" || true

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=(sudo -n)
  else
    echo "setup: these packages are missing and installing them needs root:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=()
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
