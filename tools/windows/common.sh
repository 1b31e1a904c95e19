# Shared by build.sh and test.sh. Sourced, not run.

# Where the static Qt for Windows lives; built once by build.sh, reused afterwards.
veltrix_qt_windows=${VELTRIX_QT_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrix/qt-6.4.2-mingw64-static}
veltrix_qt_windows_ready() {
    [ -f "$veltrix_qt_windows/veltrix-qt-complete" ]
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
