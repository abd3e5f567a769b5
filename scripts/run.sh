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
# The executable is built into the build folder's src/.
BIN="$(cd "$BUILD_DIR" && pwd)/src/vistrel"
if [ ! -x "$BIN" ]; then
  echo "vistrel: the build did not produce $BIN" >&2
  exit 1
fi
bash scripts/install-desktop-entry.sh "$BIN"
exec "$BIN" "$@"
