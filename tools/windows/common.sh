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
