#!/usr/bin/env bash
# Configures, builds and tests the core-only configuration where Qt cannot be found: in a mount
# namespace of its own, empty folders lie over Qt's CMake packages, headers and tools. Exits
# with 77 (skipped) where no mount namespace can be made, as in most containers.
#   core-without-qt.sh SOURCE_DIR BUILD_DIR [CMAKE_OPTION...]
set -euo pipefail

if [ "${VELTRIX_QT_HIDDEN:-}" != 1 ]; then
    for unshare in "unshare --mount" "unshare --map-root-user --mount"; do
        if $unshare true 2>/dev/null; then
            VELTRIX_QT_HIDDEN=1 exec $unshare "$0" "$@"
        fi
    done
    echo "No mount namespace can be made here: skipped"
    exit 77
fi

source_dir=$1
build_dir=$2
shift 2

empty=$(mktemp -d)
probe=$(mktemp -d)
trap 'rm -rf "$empty" "$probe"' EXIT
shopt -s nullglob
for dir in /usr/lib/cmake/Qt* /usr/lib/*/cmake/Qt* /usr/share/cmake/Qt* \
           /usr/include/qt* /usr/include/*/qt* /usr/lib/qt* /usr/lib/*/qt* /usr/share/qt*; do
    if [ -d "$dir" ]; then
        if ! mount --bind "$empty" "$dir"; then
            echo "Cannot mount over $dir here: skipped"
            exit 77
        fi
        echo "hidden: $dir"
    fi
done

# Qt must really be out of CMake's reach.
cat > "$probe/CMakeLists.txt" <<'PROBE'
cmake_minimum_required(VERSION 3.25)
project(find_qt LANGUAGES CXX)
find_package(Qt6 QUIET COMPONENTS Core)
find_package(Qt5 QUIET COMPONENTS Core)
if(Qt6_FOUND OR Qt5_FOUND)
    message(FATAL_ERROR "Qt is still found")
endif()
PROBE
cmake -S "$probe" -B "$probe/build" >/dev/null

cmake -S "$source_dir" -B "$build_dir" -DVELTRIX_CORE_ONLY=ON "$@"
cmake --build "$build_dir" --parallel 4
# Without the whole builds (label build), which would start this script again.
ctest --test-dir "$build_dir" --output-on-failure --parallel 4 -LE '^build$'
