#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A build folder configured where help2man is missing: the programs build as ever, but the
# .deb (cpack) and the bundle are refused at once, saying what to install, and nothing is made.
#   without-help2man.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/../common/check.sh" no-help2man

# PATH as it is, less help2man; CMake looks in the system's folders of programs too, so those
# are ignored and their programs seen through the copy.
bin=$scratch/bin
mkdir "$bin"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    for tool in "$dir"/*; do
        name=${tool##*/}
        [ "$name" = help2man ] || [ -e "$bin/$name" ] || [ ! -x "$tool" ] || ln -s "$tool" "$bin/$name"
    done
done
export PATH=$bin
command -v help2man >/dev/null && { echo "help2man still found" >&2; exit 1; }

build=$scratch/build
ignore=$(IFS=';'; echo "/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin;${dirs[*]}")
out=$(cmake -S "$source_dir" -B "$build" -DVELTRIX_TESTS=OFF -DVELTRIX_BENCH=OFF \
          "-DCMAKE_IGNORE_PATH=$ignore" 2>&1) ||
    { echo "$out" >&2; fail "configure"; exit 1; }
if grep -q "help2man not found" <<<"$out"; then ok "configure says help2man is missing"; else
    fail "configure is silent about help2man: $out"; fi

# what | command
while IFS='|' read -r what command; do
    # Refused means at once: the time limit only cuts short a build that should not start.
    out=$(cd "$build" && eval "timeout 60 $command" 2>&1)
    status=$?
    made=$(find "$build" -maxdepth 1 -name '*.deb' -o -maxdepth 1 -name '*.tar.gz')
    if [ $status -ne 0 ] && grep -q "apt-get install help2man" <<<"$out" && [ -z "$made" ] &&
            [ ! -e "$build/app/veltrix" ]; then
        ok "$what refused before building: $(grep -m1 "apt-get install" <<<"$out")"
    else
        fail "$what: status $status, made \"$made\"$([ -e "$build/app/veltrix" ] && echo ", built the editor"): $out"
    fi
done <<'CASES'
cpack -G DEB|cpack -G DEB
the bundle|cmake --build . --target bundle
CASES

finish
