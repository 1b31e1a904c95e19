# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by test.sh and run.sh: makes sure the Debian packages are installed.
# Sourced, not run.

# Building and running the editor (the window's font; Wayland as well as X11; the JSON and YAML
# readers of the launchers' configs, both built into the programs).
veltrix_packages=(cmake g++ make pkgconf qt6-base-dev qt6-wayland fonts-liberation2
                  nlohmann-json3-dev libyaml-dev)
# Making the .deb (cpack -G DEB: dpkg-shlibdeps, file; the man pages: help2man) and the bundle
# (patchelf; Qt's own translations, which it carries); the README's install line names these
# with the first list.
veltrix_release_packages=(dpkg-dev file help2man patchelf qt6-translations-l10n)
# The tests only: a virtual X server, a window manager and real input for the end-to-end test,
# a headless Wayland compositor, the benchmarks, the libxcb headers of the end-to-end test, a
# session bus with the accessibility bus and AT-SPI for Python (the screen reader's test),
# what the package test builds and checks with, a terminal (tmux) that the completion is typed
# into, clang with libFuzzer for the sanitizer build's fuzz run (libclang-rt-dev holds
# libFuzzer; clang only recommends it), strace, which counts the system calls of the
# profile search and cuts a restore short, a second window manager (icewm), jq, with which the
# README's pipeline of show and set is run as written, lintian, which checks
# the .deb as Debian does, x11-utils, whose xprop tells when the window manager is ready, and
# Orca, the screen reader the accessibility test listens to (its speech recorded, not spoken).
veltrix_test_packages=(xvfb xauth xdotool openbox icewm weston libxcb1-dev libbenchmark-dev
                       dbus-daemon dbus-bin at-spi2-core python3-pyatspi orca
                       "${veltrix_release_packages[@]}" desktop-file-utils appstream
                       shared-mime-info xdg-utils libglib2.0-bin man-db bash-completion tmux
                       fontconfig binutils clang libclang-rt-dev strace jq
                       lintian x11-utils)

veltrix_missing_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]}"
}

# veltrix_ensure_packages [PACKAGE...]: installs the missing ones as root, otherwise says how.
# Without names: both lists.
veltrix_ensure_packages() {
    command -v dpkg-query >/dev/null 2>&1 || return 0 # not a Debian system: trust the user
    [ $# -gt 0 ] || set -- "${veltrix_packages[@]}" "${veltrix_test_packages[@]}"
    local missing
    missing=$(veltrix_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing: $missing" >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
}

veltrix_jobs() {
    nproc 2>/dev/null || echo 2
}
