#!/usr/bin/env bash
# Fetches the font packages the launcher embeds, at pinned versions, into downloads/.
# The build turns them into TrueType files. Without them the program draws its text
# in a system sans face, so a failed fetch is reported and not fatal.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dest="$here/downloads"
PACKAGES=(
  "@fontsource/pixelify-sans@5.3.0"
  "@fontsource/golos-text@5.3.0"
)
mkdir -p "$dest"
for spec in "${PACKAGES[@]}"; do
  name="${spec%@*}"
  version="${spec##*@}"
  tarball="$dest/fontsource-${name#@fontsource/}-$version.tgz"
  [ -s "$tarball" ] && continue
  if ! command -v npm >/dev/null 2>&1; then
    echo "fonts: npm is not installed; the launcher will use a system font" >&2
    exit 0
  fi
  if ! (cd "$dest" && timeout 300 npm pack --silent "$spec" >/dev/null 2>&1); then
    echo "fonts: could not fetch $spec; the launcher will use a system font" >&2
  fi
done
exit 0
