#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reproducible: a second Release build of the same sources, from a copy of them in another
# folder and later than BUILD_DIR's, gives the same .deb and bundle, byte for byte.
#   reproducible.sh SOURCE_DIR BUILD_DIR BUNDLE.tar.gz QT_PLUGIN_DIR RELEASE_DATE QT_TRANSLATIONS_DIR
# BUILD_DIR is the first build (test.sh's Release build), whose programs are packed again here,
# at the sources' commit; the second builds only what is shipped, with no tests. Exit 77:
# BUILD_DIR is no Release build.
set -uo pipefail
source_dir=$1 build=$2 bundle=$3 qt_plugins=$4 release_date=$5 qt_translations=$6
source "$(dirname "${BASH_SOURCE[0]}")/../common/check.sh" reproducible
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "$(cache CMAKE_BUILD_TYPE)" != Release ]; then
    echo "skipped: $build is a $(cache CMAKE_BUILD_TYPE) build; what is shipped is a Release build"
    exit 77
fi
[ -z "$(cache VELTRIX_MAINTAINER)" ] && export DEBFULLNAME="Veltrix package test" DEBEMAIL=package-test@example.org
# Dated by the commit, as the first build was (from its git history, which the copy lacks).
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}

start=$(date +%s)
# The sources as they are (committed or not, but nothing git ignores), elsewhere, at a path of
# another length.
copy=$scratch/elsewhere/with-a-longer-name/veltrix-source
mkdir -p "$copy"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$copy" -xf -
other=$scratch/b
options=(-DCMAKE_BUILD_TYPE=Release -DVELTRIX_TESTS=OFF -DVELTRIX_BENCH=OFF
         "-DCMAKE_CXX_COMPILER=$(cache CMAKE_CXX_COMPILER)")
for option in VELTRIX_WERROR VELTRIX_HOMEPAGE VELTRIX_BUG_TRACKER VELTRIX_MAINTAINER VELTRIX_SCREENSHOT_URL; do
    options+=("-D$option=$(cache $option)")
done
cmake -S "$copy" -B "$other" "${options[@]}" >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log" >&2; fail "configure the second build"; finish; }
cmake --build "$other" -j"${VELTRIX_JOBS:-4}" --target bundle >"$scratch/build.log" 2>&1 ||
    { tail -n 30 "$scratch/build.log" >&2; fail "the second build"; finish; }
for b in "$build" "$other"; do
    (cd "$b" && cpack -G DEB -B "$scratch/deb-$(basename "$b")" >"$scratch/cpack.log" 2>&1) ||
        { cat "$scratch/cpack.log" >&2; fail "cpack in $b"; finish; }
done
first_bundle=$scratch/first/$(basename "$bundle")
mkdir -p "$scratch/first"
"$source_dir/tools/make-bundle.sh" "$build" "$qt_plugins" "$first_bundle" "$release_date" \
    "$qt_translations" >/dev/null 2>&1 ||
    { fail "the first build's bundle"; finish; }
echo "   the second build, both bundles and both .deb: $(( $(date +%s) - start )) s"

# Where they differ, which files inside (diffoscope, where it is installed, says more).
differences() { # A B
    if command -v diffoscope >/dev/null; then diffoscope --text - "$1" "$2" | head -n 40; return; fi
    local d=$scratch/diff
    rm -rf "$d" && mkdir -p "$d/a" "$d/b"
    case $1 in
    *.deb) dpkg-deb -R "$1" "$d/a"; dpkg-deb -R "$2" "$d/b" ;;
    *) tar -C "$d/a" -xzf "$1"; tar -C "$d/b" -xzf "$2" ;;
    esac
    diff -rq "$d/a" "$d/b" | sed "s|$d/||g" | head -n 20
    diff <(cd "$d/a" && find . -printf '%p %m %TY-%Tm-%Td\n' | sort) \
         <(cd "$d/b" && find . -printf '%p %m %TY-%Tm-%Td\n' | sort) | head -n 10
}
compare() { # WHAT A B
    if cmp -s "$2" "$3"; then
        ok "$1: the same bytes, SHA-256 $(sha256sum <"$2" | cut -d' ' -f1) in both builds"
    else
        fail "$1 differs between the builds:
$(differences "$2" "$3")"
    fi
}
deb=$(basename "$(ls "$scratch"/deb-"$(basename "$build")"/*.deb)")
compare "$deb" "$scratch/deb-$(basename "$build")/$deb" "$scratch/deb-b/$deb"
compare "$(basename "$bundle")" "$first_bundle" "$other/$(basename "$bundle")"
finish
