#!/usr/bin/env bash
# Installs what the build needs, builds the editor and starts it.
#   ./run.sh [FILES...]   the files take the place of the game's profile folder
#   ./run.sh --demo       three made-up pilots in a temporary folder, for trying it without the game
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
veltrix_ensure_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(veltrix_jobs)" --target veltrix veltrix-cli

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "There is no display to show the editor on (DISPLAY is not set)." >&2
    echo "Under a virtual display: xvfb-run -a ./run.sh $*" >&2
    exit 1
fi

if [ "${1:-}" = "--demo" ]; then
    demo=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-demo.XXXXXX")
    mapfile -t pilots < <(build/cli/veltrix-cli demo "$demo")
    echo "Three made-up pilots in $demo"
    exec build/app/veltrix "${pilots[@]}"
fi
exec build/app/veltrix "$@"
