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
# Once in many runs, on a busy machine, Qt 6.4's Wayland client has aborted in libwayland
# ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed") while a test's window went away.
# That one abort, and only it, is met with a second run; any other failure stands.
# In a sanitizer build the leak checker tells what Qt's Wayland plugin and Mesa keep to the end
# (tools/lsan.supp) only by whole stacks, which the fast unwinder cannot walk through them.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0
run() {
    XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-veltrix QT_QPA_PLATFORM=wayland "$@" \
        2>&1 | tee "$runtime/test.log"
    return "${PIPESTATUS[0]}"
}
run "$@" && exit 0
status=$?
if grep -q "wl_proxy_unref: Assertion" "$runtime/test.log"; then
    echo "== Qt's Wayland client aborted in libwayland: the test runs once more"
    run "$@"
    exit $?
fi
exit $status
