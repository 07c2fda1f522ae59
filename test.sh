#!/usr/bin/env bash
# Sets up, builds and runs every test (CTest, in parallel). Extra arguments go to ctest,
# for example: ./test.sh -R SettingsDocument
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "${TARVIK_BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)" "$@"
