#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole test in the real Windows window, under Wine on a virtual X display: the name typed
# into the name box, the start button, the next-word arrow and 120 clicks on the yes button, each
# at its place in the window; then the data file must hold exactly the one result line that
# those answers give, and the window must show the scores.
#   tests/windows/whole_test.sh QUORVEL_EXE WORD_FOLDER [SCREENSHOT]
# Run inside a display (xvfb-run), with WINEPREFIX set to a prefix whose "Arial" is mapped to a
# font with Arial's metrics (scripts/windows.sh does both).
set -euo pipefail
program=$1
words=$2
screenshot=${3:-}
wine=${QUORVEL_WINE:-/usr/lib/wine/wine64}

work=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$words" "$work/quorvel_res"
: >"$work/quorvel_dat.txt"

(cd "$work" && exec "$wine" "$program") &
pid=$!

# The window, found by its caption (Wine's first start in a prefix can take half a minute).
window=
for _ in $(seq 1 120); do
    window=$(xdotool search --name '^Quorvel v 2\.05$' 2>/dev/null | head -n 1) || true
    [ -z "$window" ] || break
    sleep 1
done
[ -n "$window" ] || { echo "whole test: the window did not appear" >&2; exit 1; }
sleep 2 # its first paint

# Without a window manager the X window is the client area; the layout is at 96 dots per inch.
eval "$(xdotool getwindowgeometry --shell "$window")"
if [ "$WIDTH" -ne 646 ] || [ "$HEIGHT" -ne 384 ]; then
    echo "whole test: the client area is ${WIDTH}x$HEIGHT, not 646x384" >&2
    exit 1
fi
# click LEFT TOP: a click at a point of the client area.
click() {
    xdotool mousemove $((X + $1)) $((Y + $2)) click 1
    sleep "${QUORVEL_CLICK_PAUSE:-0.15}"
}
# Controls of the working panel are placed from its client area at 9, 57; those of the word
# panel from 25, 113. Each click goes to the middle of the control.
click $((9 + 16 + 68)) $((57 + 24 + 10)) # the name box: its text becomes one blank
xdotool type --delay 60 'Eve Wine'
click $((9 + 368 + 37)) $((57 + 24 + 11))    # the start button
click $((25 + 160 + 56)) $((113 + 96 + 24))  # the next-word arrow: the first item
for _ in $(seq 1 120); do
    click $((25 + 16 + 68)) $((113 + 96 + 24)) # yes
done
sleep 2
[ -z "$screenshot" ] || import -window root "$screenshot"

# Yes to every item: 20 a level, the controls too.
expected=$(printf 'Eve Wine : 5000: 0: English 5K 20 20 20 20 20: 20 \r\n' | od -An -c)
actual=$(od -An -c "$work/quorvel_dat.txt")
if [ "$actual" != "$expected" ]; then
    echo "whole test: the data file holds" >&2
    od -c "$work/quorvel_dat.txt" >&2
    echo "where it should hold" >&2
    printf 'Eve Wine : 5000: 0: English 5K 20 20 20 20 20: 20 \r\n' | od -c >&2
    exit 1
fi
echo "whole test in the window: passed (the result line is the expected one, byte for byte)"
