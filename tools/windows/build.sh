#!/usr/bin/env bash
# Builds veltrix.exe and veltrix-cli.exe (and the test programs) for 64-bit Windows into
# build-windows/, cross-compiled with mingw-w64 against a static Qt, and the release made of
# them in build-windows/release/: the portable zip, the installer, SHA256SUMS. The static Qt is
# built once from Debian's qt6-base source into ~/.cache/veltrix/ (or $VELTRIX_QT_WINDOWS) and
# reused.
#   tools/windows/build.sh            Qt if missing, then the project
#   tools/windows/build.sh --qt-only  only the static Qt
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/common.sh"

qt_only=0
[ "${1:-}" = --qt-only ] && qt_only=1

veltrix_windows_packages g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build \
    qt6-base-dev qt6-base-dev-tools perl xz-utils nsis zip python3 git

qt_version=6.4.2

# The source the static Qt is built from, kept beside it for the release (the LGPL's
# corresponding source and its notices): Debian's qt6-base source package as it is, the configure
# line, and the parts the notices are made from (tools/windows/notices.sh): each
# qt_attribution.json with the licence files it names, Qt's own licences, the list of the
# tarball's files.
qt_source=$(dirname "$veltrix_qt_windows")/qt6-base-$qt_version-source
# The configure line, with the folders named as the release names them.
qt_configure=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="<veltrix source>/cmake/mingw-w64.cmake"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="<prefix>"
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF)

fetch_qt_source() {
    [ -f "$qt_source/complete" ] && return 0
    local work
    work=$(mktemp -d "$(dirname "$veltrix_qt_windows")/.qt-source.XXXXXX")
    mkdir -p "$work/out"
    if ls "$qt_source"/qt6-base_"$qt_version"*.dsc >/dev/null 2>&1; then
        cp "$qt_source"/qt6-base_"$qt_version"* "$work/out/" # fetched before: derived anew
    else
        mkdir -p "$work/apt/parts" "$work/apt/lists/partial"
        # A private apt set-up that asks for source packages, leaving the system's alone.
        local f
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/apt/parts/$(basename "$f")"
        done
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$work/apt/parts/base.list"
        fi
        local apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
                        -o "Dir::State::Lists=$work/apt/lists" -o Dir::Cache::pkgcache=
                        -o Dir::Cache::srcpkgcache=)
        # Root downloads into a root-owned folder: no hand-over to the _apt user.
        [ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
        echo "== fetching Debian's qt6-base source"
        apt-get "${apt_opts[@]}" -qq update
        (cd "$work/out" && apt-get "${apt_opts[@]}" -qq source --download-only qt6-base)
    fi
    echo "== the parts of Qt's source its notices are made from"
    local orig
    orig=$(ls "$work"/out/qt6-base_"$qt_version"*.orig.tar.*)
    # One pass through the tarball: Qt's licences, every attribution with the licence files
    # beside it, and the sources of the modules, plugins and bundled libraries the programs
    # can link (for what each source file includes).
    mkdir -p "$work/tree"
    tar -C "$work/tree" -xf "$orig" --wildcards --no-wildcards-match-slash \
        '*/LICENSES/*' '*/src/*' >/dev/null
    local top
    top=$(find "$work/tree" -mindepth 1 -maxdepth 1 -type d | head -n1)
    (cd "$top" && find . -type f | sed 's|^\./||' | sort) > "$work/out/files.txt"
    mkdir -p "$work/out/notices"
    (cd "$top" && {
        find LICENSES -type f
        find . -name qt_attribution.json | sed 's|^\./||'
        find . -path '*3rdparty*' -type f \( -iname '*LICEN[CS]E*' -o -iname '*COPYING*' \
             -o -iname '*NOTICE*' -o -iname 'README*' \)
        find . -name qt_attribution.json -exec dirname {} \; | while read -r d; do
            find "$d" -maxdepth 1 -type f \( -iname '*LICEN[CS]E*' -o -iname '*COPYING*' \)
        done
    } | sed 's|^\./||' | sort -u | tar -cf - -T - | tar -C "$work/out/notices" -xf -)
    # "<source file> <file it includes>", for sources of bundled libraries compiled into
    # Qt's own files (TinyCBOR into qcborstreamreader.cpp, ...).
    (cd "$top" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' \
        --include='*.c' --include='*.cpp' --include='*.cc' --include='*.h' src |
        sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/ /; s/[>"]$//' |
        sort -u) > "$work/out/includes.txt"
    printf 'cmake -S qtbase-everywhere-src-%s -B build' "$qt_version" >"$work/out/configure.txt"
    printf ' %s' "${qt_configure[@]}" >>"$work/out/configure.txt"
    printf '\ncmake --build build && cmake --install build\n' >>"$work/out/configure.txt"
    touch "$work/out/complete"
    rm -rf "$qt_source"
    mv "$work/out" "$qt_source"
    rm -rf "$work"
}

build_qt() {
    local work src
    fetch_qt_source
    work=$(dirname "$veltrix_qt_windows")/qt-windows-work
    rm -rf "$work" && mkdir -p "$work"
    tar -C "$work" -xf "$qt_source"/qt6-base_"$qt_version"*.orig.tar.*
    src=$(find "$work" -maxdepth 1 -type d -name "qtbase-*$qt_version*" | head -n1)
    [ -n "$src" ] || { echo "qt6-base source: no qtbase folder in the tarball" >&2; exit 1; }

    echo "== building the static Qt $qt_version for Windows into $veltrix_qt_windows"
    # Only what the editor and its tests use; OpenGL stays on (turning it off breaks the
    # Windows platform plugin in 6.4; it is loaded at run time anyway). Third-party libraries
    # come from Qt's own copies so that nothing but system DLLs is needed.
    local configure=("${qt_configure[@]}")
    configure=("${configure[@]//<veltrix source>/$root}")
    configure=("${configure[@]//<prefix>/$veltrix_qt_windows}")
    cmake -S "$src" -B "$work/build" "${configure[@]}" >"$work/configure.log" ||
        { tail -n 40 "$work/configure.log" >&2; exit 1; }
    cmake --build "$work/build" -j"${VELTRIX_QT_JOBS:-10}"
    rm -rf "$veltrix_qt_windows"
    cmake --install "$work/build" >/dev/null
    echo "$qt_version" > "$veltrix_qt_windows/veltrix-qt-complete"
    rm -rf "$work"
}

if veltrix_qt_windows_ready; then
    echo "== static Qt for Windows: $veltrix_qt_windows (cached)"
    # A Qt built before its source was kept: the same source, once (what the release ships).
    fetch_qt_source
else
    start=$(date +%s)
    build_qt
    echo "== static Qt built in $(( $(date +%s) - start )) s"
fi
[ "$qt_only" = 1 ] && exit 0

# The test programs run under Wine through tools/windows/run-test.sh.
start=$(date +%s)
echo "== configuring build-windows"
veltrix_configure_windows "$root" "$root/build-windows" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$here/run-test.sh" >/dev/null
echo "== building build-windows"
cmake --build "$root/build-windows" -j"${VELTRIX_JOBS:-4}"
echo "== built in $(( $(date +%s) - start )) s:"
for exe in app/veltrix.exe cli/veltrix-cli.exe; do
    echo "   build-windows/$exe ($(( $(stat -c %s "$root/build-windows/$exe") / 1048576 )) MB)"
done
echo "== the release"
cmake --build "$root/build-windows" --target release
