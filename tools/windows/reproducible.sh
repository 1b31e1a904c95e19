#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reproducible: a second Windows build of what is shipped, from a copy of the sources in
# another folder, later than BUILD_DIR's, gives the same zip, installer and source archive.
#   tools/windows/reproducible.sh BUILD_DIR     (BUILD_DIR/release made by tools/windows/build.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
source "$here/common.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
copy=$work/elsewhere/with-a-longer-name/veltrix
veltrix_copy_sources "$root" "$copy"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
veltrix_configure_windows "$copy" "$work/b" -DVELTRIX_TESTS=OFF \
    "-DVELTRIX_HOMEPAGE=$(cache VELTRIX_HOMEPAGE)" "-DVELTRIX_BUG_TRACKER=$(cache VELTRIX_BUG_TRACKER)" \
    >"$work/configure.log" || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/b" -j"${VELTRIX_JOBS:-4}" --target release >"$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log" >&2; exit 1; }
echo "   the second Windows build and its release: $(( $(date +%s) - start )) s"
status=0
while read -r sum file; do
    other=$(sha256sum <"$work/b/release/$file" | cut -d' ' -f1)
    if [ "$other" = "$sum" ]; then
        echo "   $file: the same bytes, SHA-256 $sum in both builds"
    else
        echo "FAIL: $file differs between the builds (${sum:0:16}… and ${other:0:16}…)" >&2
        case $file in *.zip)
            diff <(unzip -lv "$build/release/$file") <(unzip -lv "$work/b/release/$file") | head -n 20 >&2 ;;
        esac
        status=1
    fi
done <"$build/release/SHA256SUMS"
exit $status
