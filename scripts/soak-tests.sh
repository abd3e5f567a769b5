#!/usr/bin/env bash
# Runs the whole test suite N times in a row (run by hand, not by CI), each test once, and
# prints every failure with its run and test name; a test that fails now and then shows here.
#   scripts/soak-tests.sh N          on the machine as it is
#   scripts/soak-tests.sh N --load   beside one busy process per core, started before the
#                                    first run and stopped after the last
# Further arguments go to ctest (e.g. -R e2e_ to run only the end-to-end tests). Each run's
# full output is kept in $VISTREL_BUILD_DIR/soak/run-<i>.log. Exits non-zero when any run
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:?usage: scripts/soak-tests.sh N [--load] [ctest arguments]}
shift
LOAD=0
if [ "${1:-}" = "--load" ]; then
  LOAD=1
  shift
fi
bash scripts/build.sh
BUILD_DIR=${VISTREL_BUILD_DIR:-build}
LOGS="$BUILD_DIR/soak"
mkdir -p "$LOGS"

BUSY=()
stop_load() {
  for pid in "${BUSY[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  BUSY=()
}
trap stop_load EXIT
if [ "$LOAD" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    BUSY+=("$!")
  done
  echo "beside ${#BUSY[@]} busy processes"
fi

green=0
for run in $(seq "$RUNS"); do
  log="$LOGS/run-$run.log"
  start=$(date +%s)
  if (cd "$BUILD_DIR" && ctest --output-on-failure -j "${VISTREL_TEST_JOBS:-$(nproc)}" "$@") \
    >"$log" 2>&1; then
    green=$((green + 1))
    echo "run $run: green ($(($(date +%s) - start)) s)"
  else
    echo "run $run: red ($(($(date +%s) - start)) s), see $log"
    # ctest lists the failed tests at the end: "  12 - e2e_ToolsE2E (Failed)".
    sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' |
      sed -e "s/^\s*[0-9]* - /run $run: FAILED /" || true
    # The failing test cases inside them, as GoogleTest names them.
    grep -E '^\[  FAILED  \] [A-Za-z0-9_]+\.[A-Za-z0-9_]+' "$log" | sed -e 's/ (.*//' |
      sort -u | sed -e "s/^\[  FAILED  \] /run $run:   case /" || true
  fi
done
echo "$green of $RUNS runs green"
[ "$green" = "$RUNS" ]
