#!/usr/bin/env bash
# Fetches the font packages the launcher embeds, at pinned versions, into downloads/.
# The build turns them into TrueType files. Exits non-zero, after npm's own error,
# when a package cannot be had.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dest="$here/downloads"
PACKAGES=(
  "@fontsource/pixelify-sans@5.3.0"
  "@fontsource/golos-text@5.3.0"
)
mkdir -p "$dest" || exit 1
status=0
for spec in "${PACKAGES[@]}"; do
  name="${spec%@*}"
  version="${spec##*@}"
  tarball="$dest/fontsource-${name#@fontsource/}-$version.tgz"
  [ -s "$tarball" ] && continue
  if ! command -v npm >/dev/null 2>&1; then
    echo "fonts: npm is not installed, so $spec cannot be fetched" >&2
    exit 1
  fi
  echo "fonts: fetching $spec"
  # npm pack writes the archive's name on stdout; its errors go to stderr as they are.
  if ! (cd "$dest" && timeout 300 npm pack --loglevel=error "$spec" >/dev/null); then
    rm -f "$tarball"
    echo "fonts: could not fetch $spec" >&2
    status=1
  fi
done
exit $status
