#!/usr/bin/env bash
# Configures and builds Vistrel into ./build (or $VISTREL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${VISTREL_BUILD_DIR:-build}
JOBS=${VISTREL_JOBS:-$(nproc)}
# Paths below the checkout's parent are hashed relative to it, so that several checkouts
# (git worktrees) of the project share one compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
