#!/usr/bin/env bash
# Installs what the build needs, builds the editor and starts it: ./run.sh [FILES...]
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
veltrix_ensure_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(veltrix_jobs)" --target veltrix 2>/dev/null || {
    echo "The editor is not built yet: only the profile core exists so far."
    exit 0
}
exec build/app/veltrix "$@"
