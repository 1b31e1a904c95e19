#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows release from a Windows build (the target release of build-windows runs it):
#   tools/windows/make-release.sh BUILD_DIR VERSION QT_PREFIX QT_VERSION [HOMEPAGE [BUG_TRACKER]]
# writes into BUILD_DIR/release/
#   veltrix-VERSION-win64.zip        portable: veltrix-VERSION-win64/ with both programs,
#                                    LICENSE.txt and README.txt (CR LF, for Notepad),
#                                    docs/profile-json.md, and licenses/ (the notices of what
#                                    the programs are made of, from their link maps)
#   veltrix-VERSION-win64-setup.exe  the installer (resources/windows/installer.nsi, makensis)
#   veltrix-VERSION-source.tar.gz    the source it was built from
#   qt6-base_*                       Debian's source package of the Qt it contains, and
#   qt-configure.txt                 how that Qt was built (tools/windows/build.sh)
#   SHA256SUMS                       of all of them, as sha256sum -c reads it
# They appear together or not at all: they are made aside and moved in at the end. The same
# commit gives the same bytes: every file dated by it, archives in a fixed order.
set -euo pipefail
build=$(cd "$1" && pwd) version=$2 qt_prefix=$3 qt_version=$4 homepage=${5:-} bugtracker=${6:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
name=veltrix-$version-win64
qt_source=${VELTRIX_QT_SOURCE:-$(dirname "$qt_prefix")/qt6-base-$qt_version-source}
for tool in makensis zip sha256sum python3 git; do
    command -v "$tool" >/dev/null ||
        { echo "make-release: $tool is missing (Debian packages nsis, zip, coreutils, python3, git)" >&2; exit 1; }
done
for exe in app/veltrix.exe cli/veltrix-cli.exe; do
    [ -f "$build/$exe" ] || { echo "make-release: $build/$exe is missing" >&2; exit 1; }
    [ -f "$build/$exe.map" ] || { echo "make-release: $build/$exe.map (its link map) is missing" >&2; exit 1; }
done
[ -f "$qt_source/complete" ] ||
    { echo "make-release: no Qt source in $qt_source: tools/windows/build.sh fetches it" >&2; exit 1; }

release=$build/release
work=$(mktemp -d "$build/.release.XXXXXX")
trap 'rm -rf "$work"' EXIT

stamp=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
    date -u -d "$(sed -n 's/^set(VELTRIX_RELEASE_DATE \(.*\))$/\1/p' "$root/cmake/Packaging.cmake") 12:00" +%s)}

files=$work/$name
mkdir -p "$files/docs"
cp "$build/app/veltrix.exe" "$build/cli/veltrix-cli.exe" "$files/"
cp "$root/docs/profile-json.md" "$files/docs/"
crlf() { sed 's/\r$//; s/$/\r/'; }
crlf < "$root/LICENSE" > "$files/LICENSE.txt"
python3 "$root/tools/windows/notices.py" make "$files/licenses" "$qt_prefix" "$qt_source" "$build" \
    "$build/app/veltrix.exe.map" "$build/cli/veltrix-cli.exe.map"

# README.txt: the web lines only for the addresses that were given.
web=""
[ -n "$homepage" ] && web+="The project's home: $homepage"$'\n'
[ -n "$bugtracker" ] && web+="Bugs are reported at $bugtracker"$'\n'
qt_dsc=$(cd "$qt_source" && ls qt6-base_*.dsc)
VERSION=$version WEB=$web QT_DSC=$qt_dsc awk '
    { gsub(/@VELTRIX_VERSION@/, ENVIRON["VERSION"]); gsub(/@QT_SOURCE_PACKAGE@/, ENVIRON["QT_DSC"]) }
    /^@VELTRIX_WEB@$/ { printf "%s", ENVIRON["WEB"]; next }
    { print }' "$root/resources/windows/README.txt.in" | crlf > "$files/README.txt"
if grep -q '@[A-Z_]*@' "$files/README.txt"; then
    echo "make-release: README.txt.in names a value this script does not fill in" >&2
    exit 1
fi

# The source of this tree as it is (what is committed and what is not yet, but nothing that
# git ignores), and the Qt it contains.
(cd "$root" && git ls-files -z --cached --others --exclude-standard | sort -z |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - --transform "s|^|veltrix-$version/|" --sort=name --owner=0 --group=0 \
        --numeric-owner --mtime="@$stamp" --mode='u+w,go-w' -cf - | gzip -9 -n) \
    > "$work/veltrix-$version-source.tar.gz"
cp "$qt_source"/qt6-base_* "$work/"
crlf < "$qt_source/configure.txt" > "$work/qt-configure.txt"

find "$files" -exec touch -h -d "@$stamp" {} +
(cd "$work" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -9 -D "$name.zip" -@)

# The uninstaller is a program of its own, put into the installer as a file.
nsis_defines=(-DVERSION="$version" -DICON="$root/resources/pictures/MAINICON.ico")
[ -n "$homepage" ] && nsis_defines+=(-DHOMEPAGE="$homepage")
[ -n "$bugtracker" ] && nsis_defines+=(-DBUGTRACKER="$bugtracker")
makensis -V2 -NOCD "${nsis_defines[@]}" -DOUTFILE="$work/Uninstall.exe" \
    -X"!addincludedir $root/resources/windows" \
    "$root/resources/windows/uninstaller.nsi" >"$work/makensis.log" ||
    { cat "$work/makensis.log" >&2; exit 1; }
touch -d "@$stamp" "$work/Uninstall.exe"
makensis -V2 -NOCD "${nsis_defines[@]}" -DFILES="$files" -DUNINSTALLER="$work/Uninstall.exe" \
    -DOUTFILE="$work/$name-setup.exe" -X"!addincludedir $root/resources/windows" \
    "$root/resources/windows/installer.nsi" >"$work/makensis.log" ||
    { cat "$work/makensis.log" >&2; exit 1; }

shipped=("$name.zip" "$name-setup.exe" "veltrix-$version-source.tar.gz" qt-configure.txt)
for f in "$work"/qt6-base_*; do shipped+=("$(basename "$f")"); done
(cd "$work" && sha256sum "${shipped[@]}" > SHA256SUMS)

rm -rf "$release" "$release.new"
mkdir -p "$release.new"
for f in "${shipped[@]}" SHA256SUMS; do mv "$work/$f" "$release.new/"; done
mv "$release.new" "$release"
for f in "${shipped[@]}"; do
    echo "   $release/$f ($(( ($(stat -c %s "$release/$f") + 524288) / 1048576 )) MB)"
done
