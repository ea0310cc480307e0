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
me=nagbar-screenshot
source scripts/headless-i3.sh
start_headless_i3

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
# tool; the way out ends it by the pid its window carries.
"$tool" -p top -H 0.4 -- xterm -bg '#202020' -fg '#d0d0d0'
sleep 0.5  # drawn
import -window root "$out"
echo "$out: the bar of $(tr '\0' ' ' </proc/"$bar"/cmdline)"
