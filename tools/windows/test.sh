#!/usr/bin/env bash
# Runs every test of build-windows (made by tools/windows/build.sh) under Wine, then checks the
# release as a player gets it: the zip unpacked, the end-to-end test of its veltrix.exe, the
# installer installed and uninstalled (tools/windows/check-release.sh), and a second build of the
# release that must give the same bytes (tools/windows/reproducible.sh). Everything happens in a
# throwaway Wine prefix and on X servers of its own; all are gone afterwards.
#   tools/windows/test.sh [CTEST OPTIONS]   with options (-R tst_cli), only those tests
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/common.sh"

veltrix_windows_packages wine wine64 xvfb xauth xdotool imagemagick fonts-liberation2 cmake \
    unzip binutils

build=$root/build-windows
if [ ! -f "$build/app/veltrix.exe" ] || [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "No Windows build in $build: run tools/windows/build.sh first." >&2
    exit 1
fi

start=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-wine.XXXXXX")
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask. No menu builder:
# Start-menu entries made in the prefix stay there, not in the desktop's menus; should one
# run anyway, it writes into the scratch folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME=$work/xdg-data XDG_CONFIG_HOME=$work/xdg-config
unset WINEARCH QT_QPA_PLATFORM
xvfb_pid=
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The first free display from :150 (or $VELTRIX_WINE_DISPLAY) on; each test program gets one of
# the next ones.
first_display=${VELTRIX_WINE_DISPLAY:-150}
veltrix_start_xvfb "$first_display" $((first_display + 49))

echo "== Wine prefix $WINEPREFIX, X display $DISPLAY"
wineboot -i
wineserver -w
# Wine has no Arial, which the window asks for: the same metric-compatible face as on Linux.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f \
    >/dev/null
# Every test program runs in a copy of this prefix (tools/windows/run-test.sh): it must be on
# disk and no server may be writing to it.
wineserver -w
export VELTRIX_WINE_TEMPLATE=$WINEPREFIX
echo "   prefix ready after $(( $(date +%s) - start )) s"

status=0
echo "== tests under Wine"
# A test that hangs is run once more: on a busy machine Wine has, rarely, hung a test program
# that takes half a second on its own (a string test, 300 s without a line of output). A test
# that fails, or hangs again, still fails the run.
ctest --test-dir "$build" --output-on-failure -j"${VELTRIX_JOBS:-4}" --repeat after-timeout:2 "$@" ||
    status=1

if [ $# -eq 0 ]; then
    echo "== the release under Wine: the zip, the end-to-end test of its veltrix.exe, the installer"
    "$here/check-release.sh" "$build" || status=1
    echo "== the release built once more, elsewhere: the same bytes"
    "$here/reproducible.sh" "$build" || status=1
fi

echo "== Windows tests took $(( $(date +%s) - start )) s"
exit $status
