#!/usr/bin/env bash
# Replays random vistrel:// URLs (hosts, files that block or explode, hostile outputs, bad
# request ids, random bytes) against one running instance through its instance socket. The
# instance must stay alive and still answer a final "search".
# Prints the instance's memory and thread count before and after, and once more after the
# pools' idle threads have had time to end when FUZZ_SETTLE gives the seconds to wait (40).
# FUZZ_HOSTS (comma-separated) sends only those hosts, to see what one command leaves behind.
# Usage: tests/url-fuzz.sh [count] [vistrel binary] [seed]   (CI runs 500)
set -uo pipefail
COUNT=${1:-3000}
BIN=${2:-$(dirname "$0")/../build/src/vistrel}
SEED=${3:-$RANDOM}
work=$(mktemp -d)
source "$(dirname "$0")/private-session.sh"
mkdir -p "$work/files"
if ! start_app; then
  echo "the application did not launch"; cat "$work/app.log"; exit 1
fi
echo "seed $SEED"
# Resident memory (MB) and threads of the instance.
usage() {
  awk '/^VmRSS/ {rss = $2} /^Threads/ {threads = $2}
       END {printf "%d MB, %d threads", rss / 1024, threads}' "/proc/$app_pid/status"
}
settle=${FUZZ_SETTLE:-0}
# The back ends and text engines load a few seconds after launch: the first figure follows.
[ "$settle" -gt 0 ] && sleep 10
echo "at launch: $(usage)"
python3 - "$work" "$COUNT" "$SEED" <<'PY'
import json, os, random, socket, stat, struct, sys, time, urllib.parse, zlib

work, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(seed)
files = os.path.join(work, "files")
data = os.environ["XDG_DATA_HOME"] + "/Vistrel"
sock_path = os.environ["XDG_RUNTIME_DIR"] + "/Vistrel/instance.socket"

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

def png(w, h):
    raw = b"".join(b"\0" + b"\x20\x80\xc0" * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

def write(name, body):
    path = os.path.join(files, name)
    with open(path, "wb") as f:
        f.write(body)
    return path

good = write("good.png", png(64, 40))
huge_chunk = write("huge-chunk.png", png(4, 4)[:33] + struct.pack(">I", 0x7ffffff0) + b"zTXt" + b"x" * 64)
svg = write("big.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="12000" height="12000">'
            b'<rect width="12000" height="12000" fill="red"/></svg>')
cut = write("cut.png", png(64, 40)[:50])
text = write("notes.txt", b"hello")
fifo = os.path.join(files, "fifo.png")
os.mkfifo(fifo)
link = os.path.join(files, "link.png")
os.symlink(fifo, link)
paths = [good, huge_chunk, svg, cut, text, fifo, link, files, "/dev/zero", "/dev/null",
         "/proc/self/fd/0", "/proc/self/fd/3", "/nonexistent.png", "relative.png", "",
         good + "\0.txt", "~/" + "x" * 300]
outputs = [os.path.join(files, "out.png"), os.path.join(files, "out.jpg"), text, link, fifo,
           files, "/dev/null", "relative.png", data + "/History/index.png",
           data + "/History/index.json", "~/fuzz.png", os.path.join(files, "out.txt"), ""]
all_hosts = ["open-annotate", "pin", "ocr-file", "redact", "search", "diagnostics", "no-such",
         "add-quick-access-overlay", "open-settings", "stop-recording", "show-desktop-icons",
         "hide-desktop-icons", "unlock-pins", "capture-fullscreen", "PIN", "", "%00", "a" * 300]
hosts = [h for h in os.environ.get("FUZZ_HOSTS", "").split(",") if h] or all_hosts
keys = ["filepath", "output", "request", "q", "page", "x"]

def random_text():
    return "".join(chr(rng.choice([rng.randint(0, 0x7f), rng.randint(0x80, 0x10ffff)]))
                   for _ in range(rng.randint(0, 40)))

def request_id():
    return rng.choice(["fuzz-%08d" % rng.randint(0, 10**8), "short", "../../x", "a" * 80,
                       random_text()])

def value(key):
    if key == "filepath":
        return rng.choice(paths)
    if key == "output":
        return rng.choice(outputs)
    if key == "request":
        return request_id()
    return random_text()

def url():
    host = rng.choice(hosts)
    items = [(k, value(k)) for k in rng.sample(keys, rng.randint(0, len(keys)))]
    if host == "capture-fullscreen" and rng.random() < 0.8:
        host = "search"  # captures are slow and pile up cards; a few are enough
    query = "&".join(k + "=" + urllib.parse.quote(v.encode("utf-8", "surrogatepass"), safe="/")
                     for k, v in items)
    if rng.random() < 0.05:
        query += "&" + "".join(chr(rng.randint(33, 126)) for _ in range(20))
    return "vistrel://" + host + ("?" + query if query else "")

def send(urls):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(10)
    s.connect(sock_path)
    s.sendall(json.dumps({"urls": urls}).encode() + b"\n")
    reply = s.recv(3)
    s.close()
    return reply == b"ok\n"

sent = 0
while sent < count:
    batch = [url() for _ in range(min(10, count - sent))]
    if not send(batch):
        print(f"the instance did not take URLs after {sent}")
        sys.exit(1)
    sent += len(batch)
    time.sleep(0.01)
print(f"sent {sent} URLs")
answer = os.path.join(data, "cli", "fuzz-final-search.json")
send(["vistrel://search?q=&request=fuzz-final-search"])
for _ in range(600):
    if os.path.exists(answer):
        break
    time.sleep(0.1)
if not os.path.exists(answer):
    print("no answer to the final search"); sys.exit(1)
status = json.load(open(answer)).get("status")
print(f"final search: {status}")
sys.exit(0 if status == "ok" else 1)
PY
result=$?
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "the instance died"; tail -20 "$work/app.log"; exit 1
fi
echo "after the URLs: $(usage)"
if [ "$settle" -gt 0 ]; then
  sleep "$settle"
  echo "after ${settle} s idle: $(usage); threads by name:"
  cat /proc/"$app_pid"/task/*/comm | sort | uniq -c | sort -rn
fi
# And it still ends on SIGTERM.
kill -TERM "$app_pid"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "the instance did not quit on SIGTERM"; exit 1; fi
app_pid=
exit $result
