# Sourced by the scripted end-to-end runs: a private X display (Xvfb) and private HOME and
# XDG folders under $work, nothing of the caller's session. Defines start_app, app_launched
# and stops everything it started on exit. Needs: $work (a fresh folder), $BIN (vistrel).
xvfb_pid=
app_pid=
cleanup_session() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup_session EXIT

unset WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS PULSE_SERVER XAUTHORITY
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime VISTREL_TEST_LOG=$work/events.jsonl
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Xvfb writes its display number to fd 5 once it accepts connections.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/Xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
if [ ! -s "$work/display" ]; then echo "Xvfb did not start"; exit 1; fi
export DISPLAY=:$(tr -d '\n' < "$work/display")

launched_count() {
  local n
  n=$(grep -c '"launched"' "$VISTREL_TEST_LOG" 2>/dev/null)
  echo "${n:-0}"
}

# Starts the application and waits (up to 15 s) for its "launched" event.
start_app() {
  local before
  before=$(launched_count)
  "$BIN" >>"$work/app.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 300); do
    [ "$(launched_count)" -gt "$before" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
