#!/usr/bin/env bash
# Runs one Windows test program under Wine: ctest calls it for every test of build-windows
# (the build's CMAKE_CROSSCOMPILING_EMULATOR). tools/windows/test.sh provides the throwaway
# WINEPREFIX; with VELTRIX_WINE_TEMPLATE set, each program gets a copy of that prefix of its own.
#   run-test.sh PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
program=$1
shift
if [ -z "${WINEPREFIX:-}" ]; then
    echo "run-test.sh: no WINEPREFIX; run the tests with tools/windows/test.sh" >&2
    exit 1
fi
# The static Qt has only its Windows platform plugin: the windows go to an X server, one of the
# test's own, so that tests run side by side never share a pointer or overlap their windows.
unset QT_QPA_PLATFORM
xvfb_pid=
private=
stop() {
    if [ -n "$private" ]; then
        wineserver -k 2>/dev/null
        rm -rf "$private"
    fi
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    return 0
}
trap stop EXIT
# One Wine prefix is one Windows desktop, whatever X server its windows are on: a program that
# shows a window there takes the foreground from every other, and keys sent with SendInput then
# go to the other test's window. So each program runs with a wineserver of its own, in a copy of
# the prepared prefix. Wine rewrites its registry files in place: those are copied, the rest
# (drive C:, thousands of files only read) is linked.
if [ -n "${VELTRIX_WINE_TEMPLATE:-}" ]; then
    private=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-prefix.XXXXXX")
    cp -al "$VELTRIX_WINE_TEMPLATE/." "$private/" || exit 1
    for file in "$VELTRIX_WINE_TEMPLATE"/*.reg "$VELTRIX_WINE_TEMPLATE/.update-timestamp"; do
        cp --remove-destination "$file" "$private/" || exit 1
    done
    export WINEPREFIX=$private
fi
source "$(dirname "$0")/common.sh"
first=${VELTRIX_WINE_DISPLAY:-150}
veltrix_start_xvfb $((first + 1)) $((first + 49)) || exit 1
export WINEDEBUG=${WINEDEBUG:--all}

case $(basename "$program") in
tst_*)
    # Qt Test's own output does not reach Wine's standard output: it goes to a file, shown
    # afterwards. Wine's drive Z: is the Linux root.
    log=$(mktemp "${TMPDIR:-/tmp}/veltrix-test.XXXXXX")
    wine "$program" "$@" -o "Z:${log//\//\\},txt"
    status=$?
    cat "$log"
    rm -f "$log"
    exit $status
    ;;
*)
    wine "$program" "$@"
    status=$?
    exit $status
    ;;
esac
