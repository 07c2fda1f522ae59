#!/usr/bin/env bash
# Sets up, builds and starts the launcher.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
launcher="${TARVIK_BUILD_DIR:-$root/build}/launcher/app-native/tarvik"
if [ -x "$launcher" ]; then
  exec "$launcher" "$@"
fi
echo "Built the libraries and tests; the launcher program itself is not part of this build yet, so there is nothing to start."
