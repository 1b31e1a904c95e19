#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the metainfo's screenshots of the real window under Xvfb, at twice the size (800 x 600,
# pictures scaled without smoothing), with the three made-up pilots:
#   tools/screenshots.sh [BUILD_DIR]   writes docs/screenshots/{awards,codes}.png
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# Xvfb picks a free display number and tells it once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") XDG_RUNTIME_DIR=$work/run HOME=$work
mkdir -m 700 "$work/run"
mapfile -t pilots < <("$build/cli/veltrix-cli" demo "$work/pilots")
QT_SCALE_FACTOR=2 "$build/app/veltrix" "${pilots[@]}" &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --pid "${pids[1]}" | head -1)
xdotool windowmove "$window" 0 0
sleep 4 # the title slides apart
shot() { # NAME: the window, without the time stamps that would change the file on every run
    import -window "$window" -strip -define png:exclude-chunks=date,time "$work/$1.png"
    mkdir -p "$out" && mv "$work/$1.png" "$out/$1.png"
    echo "$out/$1.png"
}
# The second pilot, who has medals and passcodes; the pointer over a medal, so that the status
# line explains it.
xdotool mousemove 558 92 click 1
sleep 0.5
xdotool mousemove 300 250
sleep 0.5
shot awards
# CODES, then the pointer over a passcode.
xdotool mousemove 412 36 click 1
sleep 0.5
xdotool mousemove 330 250
sleep 0.5
shot codes
