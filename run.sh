#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the editor needs, builds it and starts it.
#   ./run.sh [OPTION]... [FILES...]   the files take the place of the game's profile folder
#   ./run.sh --demo       three made-up pilots in a temporary folder, for trying it without the game
#   ./run.sh --help       the editor's options
# It builds in build-run/, a folder of its own: build/ is the README's and the tests', and a
# change of its build type would rebuild everything there (and go into a later cpack).
# The editor starts in the caller's folder, so it takes file names as the caller means them,
# after "--" too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/build-run

# --help and --version need no display; nor does anything after "--" ask for one.
needs_display=1 help=0
for arg in "$@"; do
    case $arg in
    --) break ;;
    -h|--help) needs_display=0 help=1 ;;
    --version) needs_display=0 ;;
    esac
done
if [ $needs_display = 1 ] &&
        [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to show the editor on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Start ./run.sh from a terminal of your desktop session (from another machine: ssh -X)." >&2
    echo "Without a window, veltrix-cli reads and changes profiles:" >&2
    echo "  cmake -S . -B build-run && cmake --build build-run --target veltrix-cli && build-run/cli/veltrix-cli --help" >&2
    exit 1
fi

# shellcheck source=SCRIPTDIR/tools/setup.sh
source "$here/tools/setup.sh"
veltrix_ensure_packages "${veltrix_packages[@]}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIX_TESTS=OFF \
    -DVELTRIX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(veltrix_jobs)" --target veltrix veltrix-cli

if [ "${1:-}" = "--demo" ]; then
    shift
    demo=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-demo.XXXXXX")
    trap 'rm -rf "$demo"' EXIT
    trap 'exit 130' INT TERM
    mapfile -t pilots < <("$build/cli/veltrix-cli" demo "$demo")
    echo "Three made-up pilots in $demo (removed when the editor ends)"
    "$build/app/veltrix" "$@" "${pilots[@]}"
    exit
fi
if [ $help = 1 ]; then
    echo "./run.sh builds the editor from this checkout (in build-run/) and starts it with these"
    echo "arguments; ./run.sh --demo starts it on three made-up pilots. The editor's own help:"
    echo
fi
exec "$build/app/veltrix" "$@"
