#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# run.sh as a user starts it, on a copy of the script in a scratch checkout, with cmake and
# dpkg-query stood in for: which build folder it configures, in which folder and with which
# arguments the editor starts, and what it does without a display.
#   run-sh.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/../common/check.sh" run-sh

checkout=$scratch/checkout
mkdir -p "$checkout/tools" "$scratch/stubs" "$scratch/caller/sub"
cp "$source_dir/run.sh" "$checkout/"
cp "$source_dir/tools/setup.sh" "$checkout/tools/"
# Someone's own build, which run.sh must leave alone.
mkdir "$checkout/build"
echo "CMAKE_BUILD_TYPE:STRING=Release" >"$checkout/build/CMakeCache.txt"

# cmake: logs its arguments; a build makes an editor that reports the files it would open
# (each argument after "--", taken from the folder it runs in) and a veltrix-cli for --demo.
cat >"$scratch/stubs/cmake" <<'STUB'
#!/bin/bash
echo "$*" >>"$VELTRIX_STUB_LOG"
if [ "$1" = --build ]; then
    mkdir -p "$2/app" "$2/cli"
    cat >"$2/app/veltrix" <<'EDITOR'
#!/bin/bash
case "$1" in --help) echo "Usage: veltrix [OPTION]... [FILE]..."; exit 0 ;; esac
files=0
for arg in "$@"; do
    if [ $files = 1 ] || [[ $arg != -* ]]; then echo "opens $(realpath -m -- "$arg")"; fi
    [ "$arg" = -- ] && files=1
done
exit 0
EDITOR
    cat >"$2/cli/veltrix-cli" <<'CLI'
#!/bin/bash
[ "$1" = demo ] && for n in 01 02 03; do : >"$2/Player_$n.sav"; echo "$2/Player_$n.sav"; done
CLI
    chmod +x "$2/app/veltrix" "$2/cli/veltrix-cli"
fi
STUB
printf '#!/bin/sh\necho "install ok installed"\n' >"$scratch/stubs/dpkg-query"
chmod +x "$scratch/stubs/"*

# run_sh ENV... -- ARGS...: runs the copy from the caller's folder; sets out, status, log
run_sh() {
    local env=()
    while [ "$1" != -- ]; do env+=("$1"); shift; done
    shift
    : >"$scratch/cmake.log"
    out=$(cd "$scratch/caller" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        PATH="$scratch/stubs:$PATH" VELTRIX_STUB_LOG="$scratch/cmake.log" "${env[@]}" \
        "$checkout/run.sh" "$@" 2>&1)
    status=$?
    log=$(cat "$scratch/cmake.log")
}

caller=$(realpath "$scratch/caller")
# name | arguments | the files the editor opens
while IFS='|' read -r name args want; do
    read -ra argv <<<"$args"
    run_sh DISPLAY=:0 -- "${argv[@]}"
    got=$(grep '^opens ' <<<"$out" | sed 's/^opens //' | tr '\n' ' ' | sed 's/ $//')
    want=${want//@/$caller}
    if [ $status -eq 0 ] && [ "$got" = "$want" ]; then ok "$name: $got"; else
        fail "$name: status $status, opens \"$got\", wanted \"$want\": $out"; fi
done <<'CASES'
a name after --, starting with a dash|-- -x.sav|@/-x.sav
a name in a subfolder|-- sub/Player_01.sav|@/sub/Player_01.sav
a name and a dash name|-- Player_01.sav -Player_02.sav|@/Player_01.sav @/-Player_02.sav
an absolute name|-- /tmp/Player_07.sav|/tmp/Player_07.sav
CASES

# The build folder is run.sh's own: never build/, whatever else it does.
run_sh DISPLAY=:0 -- --demo
if [ $status -eq 0 ] && grep -q "opens .*/veltrix-demo\..*/Player_03.sav" <<<"$out"; then
    ok "--demo: the editor gets three pilots"; else fail "--demo: status $status: $out"; fi
build_dirs=$(grep -oE -- '(-B|--build) [^ ]+' "$scratch/cmake.log" | awk '{print $2}' | sort -u)
if [ "$build_dirs" = "$checkout/build-run" ]; then ok "cmake builds only in build-run/"; else
    fail "cmake's build folders: $build_dirs (wanted only $checkout/build-run)"; fi
if [ "$(cat "$checkout/build/CMakeCache.txt")" = "CMAKE_BUILD_TYPE:STRING=Release" ] &&
        [ "$(ls "$checkout/build")" = CMakeCache.txt ]; then ok "build/ left alone"; else
    fail "build/ was touched: $(ls "$checkout/build")"; fi

# Without a display: the help as the editor gives it; starting the editor is refused early.
run_sh -- --help
if [ $status -eq 0 ] && grep -q "^Usage: veltrix " <<<"$out"; then ok "--help without a display"; else
    fail "--help without a display: status $status: $out"; fi
run_sh -- Player_01.sav
if [ $status -eq 1 ] && grep -q "no display" <<<"$out" && [ -z "$log" ]; then
    ok "no display: refused before building"; else
    fail "no display: status $status, cmake ran: \"$log\": $out"; fi

finish
