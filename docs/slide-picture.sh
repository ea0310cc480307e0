#!/usr/bin/env bash
# Makes docs/slide.gif, the README's picture of -d: a drop-down terminal
# sliding in from the top of a headless i3 in Xvfb, over an ordinary tiled
# window, as the built tool slides it.
#
#   bash docs/slide-picture.sh [OUTPUT.gif]
#
# A screenshot of the whole screen takes ImageMagick tens of milliseconds,
# longer than a step of the slide (1/60 s), so the frames are not taken while
# the tool slides. Instead the slide is recorded as the display server saw
# it (tests/e2e/moves.py: the ConfigureNotify of the window's frame, one for
# each step), and then the window is put at each recorded place in turn with
# i3-msg and the screen taken there. The places are the real tool's; only the
# pictures come one by one. A second recording during that replay checks
# that the window stood exactly where the slide had it. The GIF shows a step
# for 2/100 s (browsers draw a shorter delay as 1/10 s), so it runs at 5/6 of
# the real pace.
#
# Needs build/i3swoop (bash scripts/setup builds it), i3, Xvfb, xterm,
# xfonts-base, xprop, jq, ImageMagick and python3-i3ipc with python3-xlib.
# Everything it starts is stopped on the way out, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tool=$root/build/i3swoop
out=${1:-docs/slide.gif}
ms=600
for need in "$tool" i3 i3-msg Xvfb xterm xprop import convert jq /usr/bin/python3; do
  command -v "$need" >/dev/null || { echo "slide-picture: $need is missing (bash scripts/setup)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import i3ipc, Xlib' 2>/dev/null ||
  { echo "slide-picture: python3-i3ipc or python3-xlib is missing (bash scripts/setup)" >&2; exit 1; }

work=$(mktemp -d /tmp/i3swoop-slide-XXXXXX)
me=slide-picture
source scripts/headless-i3.sh
start_headless_i3

# Both terminals write their text once the drop-down's launch has placed it
# (the file $placed): the launch tiles the new window beside the other one
# for a moment before it floats it, and a terminal cuts the lines it holds
# to the narrower width.
export placed=$work/placed
# shellcheck disable=SC2016 # the terminals' shells expand $placed
wait_placed='while [ ! -e "$placed" ]; do sleep 0.05; done'
# The tiled window behind, light, with text to be covered.
xterm -fn 10x20 -bg '#f4f1e8' -fg '#404040' -title 'README.md' -e sh -c \
  "$wait_placed; head -n 36 README.md; exec sleep 1000" &
pids+=($!)
has_window() { tree | jq -e '[.. | .window? | numbers] | length > 0' >/dev/null; }
within_10s has_window

# The drop-down: a dark terminal at a real shell prompt, with a command run.
{
  echo "$wait_placed"
  cat <<'EOF'
PS1='\[\e[1;32m\]you@desk\[\e[0m\]:\[\e[1;34m\]~/i3swoop\[\e[0m\]$ '
alias ls='ls --color=auto'
# A command as if typed at the prompt, and its output.
typed() { printf '%s%s\n' "${PS1@P}" "$1"; eval "$1"; }
typed ls
typed 'i3-msg -t get_marks'
EOF
} >"$work/bashrc"
dropdown=(-p top -H 0.4)
# Without -d: the launch and the hide before the slide are not its subject.
timeout --foreground 20 "$tool" "${dropdown[@]}" -- xterm -fn 12x24 -bg '#1d2b3a' -fg '#d8e0e8' -title 'i3swoop' \
  -e bash --rcfile "$work/bashrc" -i
touch "$placed"
mark=$(tree | jq '[.. | objects | select(.marks? // [] | index("i3swoop"))] | length')
[ "$mark" = 1 ] || { echo "slide-picture: the launch left no window marked i3swoop" >&2; exit 1; }
sleep 0.3  # drawn
timeout --foreground 20 "$tool" "${dropdown[@]}"
in_scratchpad() {
  tree | jq -e '.. | objects | select(.name? == "__i3_scratch")
    | [.. | objects | select(.marks? // [] | index("i3swoop"))] | length == 1' >/dev/null
}
within_10s in_scratchpad
import -window root "$work/0.png"

# Records where the drop-down stands, as the display server has it, into
# $1, for at most $2 seconds: "MICROSECONDS MARK X Y WIDTH HEIGHT" a change.
record() {
  /usr/bin/python3 tests/e2e/moves.py i3 "$2" i3swoop >"$1" 2>"$1.err" &
  pids+=($!)
  ready() { [ "$(head -n 1 "$1" 2>/dev/null)" = ready ]; }
  within_10s ready "$1"
}
places() { grep -v '^ready$' "$1" | cut -d' ' -f3-; }

# The slide itself, as a key binding runs it.
record "$work/slide" 2
timeout --foreground 20 "$tool" -d "$ms" "${dropdown[@]}"
wait "${pids[-1]}"
places "$work/slide" >"$work/slide.places"
steps=$(wc -l <"$work/slide.places")
[ "$steps" -ge 2 ] || { echo "slide-picture: the slide made $steps moves" >&2; exit 1; }
! grep -q hidden "$work/slide.places" || { echo "slide-picture: the window was hidden during the slide" >&2; exit 1; }
echo "the slide: $steps places, from $(head -n 1 "$work/slide.places") to $(tail -n 1 "$work/slide.places") (X Y WIDTH HEIGHT)"

# Each place again, and the screen there. A step that moved the window to
# where the last one had it sent X nothing and is in no line: the frame
# before it stands for both, in the GIF as on the screen.
record "$work/replay" 30
frame=0
while read -r x y _; do
  i3-msg "[con_mark=\"^i3swoop$\"] move absolute position ${x}px ${y}px" >/dev/null
  sleep 0.15  # the newly uncovered part drawn
  import -window root "$work/$((++frame)).png"
done <"$work/slide.places"
end_pid "${pids[-1]}"
if ! cmp -s <(places "$work/replay") "$work/slide.places"; then
  echo "slide-picture: the replay stood elsewhere than the slide:" >&2
  diff <(places "$work/replay") "$work/slide.places" >&2 || true
  exit 1
fi

# Each frame as long as the steps it stood for, 2/100 s a step.
mapfile -t delays < <(grep -v '^ready$' "$work/slide" | cut -d' ' -f1 |
  awk 'NR > 1 { printf "%d\n", 2 * int((($1 - last) / (1e6 / 60)) + 0.5) } { last = $1 }')
args=(-delay 80 "$work/0.png")
for ((i = 1; i < steps; i++)); do args+=(-delay "${delays[i - 1]}" "$work/$i.png"); done
args+=(-delay 250 "$work/$steps.png")
convert "${args[@]}" -filter box -resize 640x +dither +remap -layers Optimize -loop 0 "$out"
echo "$out: $steps places of a ${ms} ms slide, $(identify -format '%wx%h\n' "$out" | head -n 1), $(stat -c %s "$out") bytes"
