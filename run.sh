#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the editor needs, builds it and starts it.
#   ./run.sh [FILES...]   the files take the place of the game's profile folder
#   ./run.sh --demo       three made-up pilots in a temporary folder, for trying it without the game
set -euo pipefail

# Names are the user's, relative to the folder the command was given in.
files=()
for arg in "$@"; do
    case $arg in
    -*) files+=("$arg") ;;
    /*) files+=("$arg") ;;
    *) files+=("$PWD/$arg") ;;
    esac
done
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display to show the editor on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Start ./run.sh from a terminal of your desktop session (from another machine: ssh -X)." >&2
    echo "Without a window, veltrix-cli reads and changes profiles:" >&2
    echo "  cmake -S . -B build && cmake --build build --target veltrix-cli && build/cli/veltrix-cli --help" >&2
    exit 1
fi

source tools/setup.sh
veltrix_ensure_packages "${veltrix_packages[@]}"
# The benchmarks need a test-only package; without it they are left out of the build.
bench=OFF
[ -z "$(veltrix_missing_packages libbenchmark-dev)" ] && bench=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIX_BENCH=$bench >/dev/null
cmake --build build -j"$(veltrix_jobs)" --target veltrix veltrix-cli

if [ "${files[0]:-}" = "--demo" ]; then
    demo=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-demo.XXXXXX")
    trap 'rm -rf "$demo"' EXIT
    trap 'exit 130' INT TERM
    mapfile -t pilots < <(build/cli/veltrix-cli demo "$demo")
    echo "Three made-up pilots in $demo (removed when the editor ends)"
    build/app/veltrix "${pilots[@]}"
    exit
fi
exec build/app/veltrix "${files[@]}"
