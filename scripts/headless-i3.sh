# shellcheck shell=bash disable=SC2154 # work and me are set by the script that sources this
# A headless i3 in Xvfb for the scripts that show the tool at work
# (scripts/demo, docs/nagbar-screenshot.sh, docs/slide-picture.sh), and the
# way out that stops all it started, however the script ends. Sourced, after
# the script has set `me` (its name in messages):
#
#   work=$(mktemp -d ...); source scripts/headless-i3.sh; start_headless_i3
#
# Then DISPLAY, I3SOCK and XDG_RUNTIME_DIR name the display, i3's socket and
# a runtime folder of the script's own in $work (so the run's notes do not go
# into the caller's), and `pids+=(PID)` has a process ended on the way out.

pids=()

# Ends one process by its id: politely, then for sure.
end_pid() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 60); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -9 "$1" 2>/dev/null || true
}

stop_headless_i3() {
  # The windows' programs first, by the pid each window carries: a
  # drop-down's program was started by the tool, not by the script.
  if [ -S "$work/ipc.sock" ]; then
    for w in $(i3-msg -s "$work/ipc.sock" -t get_tree 2>/dev/null | jq '.. | .window? | numbers' 2>/dev/null); do
      pid=$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
      [ -z "$pid" ] || end_pid "$pid"
    done
  fi
  # Then what the script started itself, the last started first.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do end_pid "${pids[i]}"; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_headless_i3 EXIT
trap 'exit 130' INT TERM HUP

# Polls `$@` every 50 ms for at most 10 s.
within_10s() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  echo "$me: gave up waiting for: $*" >&2
  return 1
}

tree() { i3-msg -t get_tree; }

start_headless_i3() {
  # A free display, chosen by Xvfb itself; it writes the number when ready.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  within_10s test -s "$work/display"
  DISPLAY=:$(tr -d '\n' <"$work/display")
  export DISPLAY
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime I3SOCK=$work/ipc.sock
  # No bar block: no bar. The first line keeps i3 from taking the file for
  # an old-format config, which it would convert, starting a bar.
  cat >"$work/config" <<EOF
# i3 config file (v4)
font pango:monospace 8
ipc-socket $work/ipc.sock
EOF
  i3 -c "$work/config" >"$work/i3.log" 2>&1 &
  pids+=($!)
  within_10s i3-msg -t get_version >/dev/null 2>&1
}
