# Shared by test.sh and run.sh: makes sure the Debian packages the build needs are installed.
# Sourced, not run.

veltrix_packages=(cmake g++ make pkgconf qt6-base-dev fonts-liberation2 xvfb xauth xdotool
                  libxcb1-dev libbenchmark-dev)

veltrix_missing_packages() {
    local pkg missing=()
    for pkg in "${veltrix_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]}"
}

veltrix_ensure_packages() {
    command -v dpkg-query >/dev/null 2>&1 || return 0 # not a Debian system: trust the user
    local missing
    missing=$(veltrix_missing_packages)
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
