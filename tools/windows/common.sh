# Shared by build.sh and test.sh. Sourced, not run.

# Where the static Qt for Windows lives; built once by build.sh, reused afterwards.
veltrix_qt_windows=${VELTRIX_QT_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrix/qt-6.4.2-mingw64-static}
veltrix_qt_windows_ready() {
    [ -f "$veltrix_qt_windows/veltrix-qt-complete" ]
}

# veltrix_configure_windows SOURCE_DIR BUILD_DIR [CMAKE OPTION...]: a Release build for Windows
# against the static Qt. Everything links statically (-static: the compiler's own runtime too),
# so that each .exe stands alone, and without its symbol table (-s), which halves veltrix.exe;
# without the link's time in its header (--no-insert-timestamp), so that the same sources give
# the same bytes. -O2 as the Linux build: GCC 12's -O3 warns falsely about some std::copy calls.
veltrix_configure_windows() {
    local source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$veltrix_qt_windows/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DVELTRIX_WERROR=ON -DVELTRIX_BENCH=OFF \
        -DCMAKE_EXE_LINKER_FLAGS="-static -s -Wl,--no-insert-timestamp" "$@"
}

# veltrix_copy_sources SOURCE_DIR COPY: a clone of the checkout with its work tree as it is
# (what is committed and what is not yet, but nothing git ignores), for a second build.
veltrix_copy_sources() {
    git clone -q --no-hardlinks "$1" "$2"
    (cd "$1" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -C "$2" -xf -
    # Files the work tree has deleted are gone from the copy too.
    (cd "$1" && git ls-files -z --deleted) | (cd "$2" && xargs -0 -r rm -f --)
}

# Installs the Debian packages named in the arguments that are missing (as root), or prints the
# apt-get line and fails.
veltrix_windows_packages() {
    command -v dpkg-query >/dev/null 2>&1 || return 0 # not a Debian system: trust the user
    local pkg missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Starts an X server of our own on the first free display from $1 to $2; sets xvfb_pid and
# exports DISPLAY, or fails. Two starts may race for a display: the server whose process id is
# in the display's lock file has it, the other ends and the next display is tried.
veltrix_start_xvfb() {
    local n _
    for n in $(seq "$1" "$2"); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if [ -e "/tmp/.X11-unix/X$n" ] &&
                [ "$(tr -d ' \n' < "/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
                export DISPLAY=:$n
                return 0
            fi
            sleep 0.05
        done
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    echo "No free X display from :$1 to :$2 for Xvfb" >&2
    return 1
}
