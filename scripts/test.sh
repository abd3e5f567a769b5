#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, widget and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${VISTREL_BUILD_DIR:-build}
cd "$BUILD_DIR"
# End-to-end tests drive a real X server, window manager and sound server side by side; a test
# that fails is run once more, and its first failure stays in the output.
ctest --output-on-failure --repeat until-pass:2 -j "${VISTREL_TEST_JOBS:-$(nproc)}" "$@"
