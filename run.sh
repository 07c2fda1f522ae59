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
echo "The launcher program $launcher was not built; see the build output above." >&2
exit 1
