#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, widget and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${VISTREL_BUILD_DIR:-build}
cd "$BUILD_DIR"
# Every test runs once: a test that fails only sometimes is a fault to find, not to retry.
# scripts/soak-tests.sh runs the suite many times, also beside a CPU load.
ctest --output-on-failure -j "${VISTREL_TEST_JOBS:-$(nproc)}" "$@"
