#!/usr/bin/env bash
# Kill trials of the capture library: the application captures the screen and imports
# pictures while it is killed with SIGKILL at a random moment. After every kill the library
# index must be valid JSON and every item it names must have its file on disk.
# Usage: tests/library-kill-trials.sh [trials] [vistrel binary]
# (CI runs 5 trials; run 100 by hand.)
set -uo pipefail
TRIALS=${1:-100}
BIN=${2:-$(dirname "$0")/../build/src/vistrel}
work=$(mktemp -d)
source "$(dirname "$0")/private-session.sh"

# Pictures to import, made once.
python3 - "$work" <<'PY'
import struct, sys, zlib
def png(path, w, h, rgb):
    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
for i in range(4):
    png(f"{sys.argv[1]}/import{i}.png", 640 + 40 * i, 400, (40 * i, 120, 200))
PY

index=$XDG_DATA_HOME/Vistrel/History/index.json
failed=0
for ((i = 1; i <= TRIALS; i++)); do
  if ! start_app; then
    echo "trial $i: the application did not launch"; failed=$((failed + 1)); continue
  fi
  # A burst of captures and imports, then the kill somewhere inside their writes.
  # The senders only hand their URL over; they are waited for, so that none outlives the
  # instance and starts one of its own.
  senders=()
  for j in 0 1 2 3; do
    "$BIN" "vistrel://capture-fullscreen" >/dev/null 2>&1 &
    senders+=($!)
    "$BIN" "vistrel://add-quick-access-overlay?filepath=$work/import$j.png" >/dev/null 2>&1 &
    senders+=($!)
  done
  wait "${senders[@]}" 2>/dev/null
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 1.2 * r / 32767 }')"
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=
  verdict=$(python3 - "$index" <<'PY'
import json, os, sys
path = sys.argv[1]
if not os.path.exists(path):
    print("ok 0 items (no index yet)"); sys.exit()
try:
    items = json.load(open(path, encoding="utf-8"))
except Exception as error:
    print(f"FAILED: the index is not valid JSON: {error}"); sys.exit()
folder = os.path.dirname(path)
missing = [i.get("fileName") for i in items if not os.path.isfile(os.path.join(folder, str(i.get("fileName"))))]
print(f"FAILED: {len(missing)} of {len(items)} items have no file: {missing[:3]}" if missing
      else f"ok {len(items)} items")
PY
)
  case "$verdict" in ok*) ;; *) failed=$((failed + 1)) ;; esac
  echo "trial $i: $verdict"
done
echo "$((TRIALS - failed)) of $TRIALS trials passed"
[ "$failed" -eq 0 ]
