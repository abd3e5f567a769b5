#!/usr/bin/env bash
# Configures and builds Vistrel into ./build (or $VISTREL_BUILD_DIR).
# --sanitize: an AddressSanitizer/UndefinedBehaviorSanitizer build in ./build-sanitize (or
# $VISTREL_BUILD_DIR), without benchmarks. Run its tests there with
#   ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1 ctest -R '<tests>'
# (the toolkit keeps some allocations until exit on purpose, so leaks are not reported; an
# undefined-behaviour report ends the process, so it fails its test).
set -euo pipefail
cd "$(dirname "$0")/.."
SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=1
  shift
fi
if [ "$SANITIZE" = 1 ]; then
  BUILD_DIR=${VISTREL_BUILD_DIR:-build-sanitize}
  set -- -DVISTREL_SANITIZE=ON -DVISTREL_BUILD_BENCH=OFF "$@"
else
  BUILD_DIR=${VISTREL_BUILD_DIR:-build}
fi
JOBS=${VISTREL_JOBS:-$(nproc)}
# Paths below the checkout's parent are hashed relative to it, so that several checkouts
# (git worktrees) of the project share one compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
