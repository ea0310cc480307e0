#!/usr/bin/env bash
# Makes docs/nagbar.png, the README's picture of the bar that -n shows, from
# a real run: a headless i3 in Xvfb, a binding with a typo pressed as i3
# runs it, then a drop-down terminal launched by the built tool, and a
# screenshot of the screen with the bar and the terminal below it.
#
#   bash docs/nagbar-screenshot.sh [OUTPUT.png]
#
# Needs build/i3swoop (bash scripts/setup builds it), i3, Xvfb, xterm,
# xfonts-base, xprop, jq and ImageMagick. Everything it starts is stopped on the way
# out, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(pwd)/build/i3swoop
out=${1:-docs/nagbar.png}
for need in "$tool" i3 i3-msg i3-nagbar Xvfb xterm xprop import jq; do
  command -v "$need" >/dev/null || { echo "nagbar-screenshot: $need is missing (bash scripts/setup)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/i3swoop-nagbar-XXXXXX)
pids=()
# Ends each process it started by its id, the last started first:
# politely, then for sure.
stop() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

# Polls `$@` every 50 ms for at most 10 s.
within_10s() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  echo "nagbar-screenshot: gave up waiting for: $*" >&2
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
within_10s test -s "$work/display"
export DISPLAY=:$(tr -d '\n' <"$work/display")
# The run's bar notes go here, not into the caller's runtime folder.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime I3SOCK=$work/ipc.sock

cat >"$work/config" <<EOF
# i3 config file (v4)
font pango:monospace 8
ipc-socket $work/ipc.sock
EOF
i3 -c "$work/config" >"$work/i3.log" 2>&1 &
pids+=($!)
within_10s i3-msg -t get_version >/dev/null 2>&1

tree() { i3-msg -t get_tree; }

# The binding with the typo, as i3 runs it: through its own exec.
i3-msg "exec --no-startup-id $(printf %q "$tool") -n -p topp" >/dev/null
has_bar() { tree | jq -e '[.. | objects | select(.type? == "dockarea") | .nodes[]] | length > 0' >/dev/null; }
within_10s has_bar
# The run notes the bar it started ("PID START-TIME") in its runtime folder.
notes=("$XDG_RUNTIME_DIR"/*.nagbar)
bar=$(cut -d' ' -f1 "${notes[0]}")
pids+=("$bar")

# Then a binding that works: the drop-down docks below the bar, at the top
# of what the bar leaves of the workspace. The program is started by the
# tool, so its pid comes from its window.
"$tool" -p top -H 0.4 -- xterm -bg '#202020' -fg '#d0d0d0'
window=$(tree | jq '.. | objects | select(.marks? // [] | index("i3swoop")) | .window')
pids+=("$(xprop -id "$window" _NET_WM_PID | sed -n 's/.* = //p')")
sleep 0.5  # drawn
import -window root "$out"
echo "$out: the bar of $(tr '\0' ' ' </proc/"$bar"/cmdline)"
