#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on the Wayland platform, under a headless weston of its own that ends
# with it. Without weston it reports itself skipped (77).
#   under-weston.sh PROGRAM [ARGS...]
set -u
if ! command -v weston >/dev/null 2>&1; then
    echo "SKIP: weston is not installed (tools/setup.sh installs it)"
    exit 77
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-weston.XXXXXX")
chmod 700 "$runtime"
weston_pid=
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-veltrix \
    --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
    [ -S "$runtime/wayland-veltrix" ] && break
    sleep 0.05
done
if [ ! -S "$runtime/wayland-veltrix" ]; then
    echo "FAIL: weston did not start:"
    cat "$runtime/weston.log"
    exit 1
fi
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-veltrix QT_QPA_PLATFORM=wayland "$@"
