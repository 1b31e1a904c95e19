#!/usr/bin/env bash
# Configures and builds the core-only configuration for Windows with mingw-w64
# (cmake/mingw-w64.cmake). Exits with 77 (skipped) when the cross compiler is not installed.
#   windows-core.sh SOURCE_DIR BUILD_DIR [CMAKE_OPTION...]
set -euo pipefail
source_dir=$1
build_dir=$2
shift 2

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "x86_64-w64-mingw32-g++-posix not installed (Debian: g++-mingw-w64-x86-64-posix): skipped"
    exit 77
fi
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
      -DVELTRIX_CORE_ONLY=ON "$@"
cmake --build "$build_dir" --parallel 4
