#!/usr/bin/env bash
# Crash trials of the segment writer: the segment driver records in real time and is killed
# with SIGKILL between 3 and 10 seconds in; the join of what it left must succeed and lose at
# most 2 seconds. Usage: scripts/segment-crash-trials.sh [trials] [driver]
# (CI runs 3 trials; run 100 by hand.)
set -uo pipefail
TRIALS=${1:-100}
DRIVER=${2:-$(dirname "$0")/../build/tests/driver_SegmentDriver}
MAX_LOST=2.0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for ((i = 1; i <= TRIALS; i++)); do
  dir="$work/$i"
  mkdir -p "$dir"
  "$DRIVER" write "$dir/R.part1.mov" 30 --realtime >"$dir/out.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q started "$dir/out.log" && break
    sleep 0.05
  done
  if ! grep -q started "$dir/out.log"; then
    echo "trial $i: the driver did not start"; failed=$((failed + 1)); kill -9 "$pid"; continue
  fi
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 3 + 7 * r / 32767 }')"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  if ! "$DRIVER" join "$dir/R.mp4" "$dir/R.part1.mov" >"$dir/join.log" 2>&1; then
    echo "trial $i: the join failed: $(cat "$dir/join.log")"; failed=$((failed + 1)); continue
  fi
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$dir/R.mp4")
  # The driver says every tenth of a second how far it has got; the last word may be up to
  # 0.1 s old, which is counted as lost too.
  written=$(awk '/^at / { t = $2 } END { print t + 0.1 }' "$dir/out.log")
  lost=$(awk -v w="$written" -v d="$duration" 'BEGIN { printf "%.2f", w - d }')
  verdict=ok
  if awk -v l="$lost" -v m="$MAX_LOST" 'BEGIN { exit !(l > m) }'; then
    verdict=FAILED; failed=$((failed + 1))
  fi
  echo "trial $i: killed after $written s, joined $duration s, lost $lost s: $verdict"
  rm -rf "$dir"
done
echo "$((TRIALS - failed)) of $TRIALS trials passed"
[ "$failed" -eq 0 ]
