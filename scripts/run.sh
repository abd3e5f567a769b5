#!/usr/bin/env bash
# Installs what is missing, builds, installs the desktop entry for this user and starts
# Vistrel in the current X session.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  echo "vistrel: no X11 display (DISPLAY is not set); start it from an X11 session." >&2
  exit 1
fi
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${VISTREL_BUILD_DIR:-build}
bash scripts/install-desktop-entry.sh "$(pwd)/$BUILD_DIR/vistrel"
exec "$BUILD_DIR/vistrel" "$@"
