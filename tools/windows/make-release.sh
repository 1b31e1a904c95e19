#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows release from a Windows build (the target release of build-windows runs it):
#   tools/windows/make-release.sh BUILD_DIR VERSION HOMEPAGE
# writes into BUILD_DIR/release/
#   veltrix-VERSION-win64.zip        portable: veltrix-VERSION-win64/ with both programs,
#                                    LICENSE.txt and README.txt (CR LF, for Notepad)
#   veltrix-VERSION-win64-setup.exe  the installer (resources/windows/installer.nsi, makensis)
#   SHA256SUMS                       of both, as sha256sum -c reads it
# The three appear together or not at all: they are made aside and moved in at the end.
set -euo pipefail
build=$(cd "$1" && pwd) version=$2 homepage=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
name=veltrix-$version-win64
for tool in makensis zip sha256sum; do
    command -v "$tool" >/dev/null ||
        { echo "make-release: $tool is missing (Debian packages nsis, zip, coreutils)" >&2; exit 1; }
done
for exe in app/veltrix.exe cli/veltrix-cli.exe; do
    [ -f "$build/$exe" ] || { echo "make-release: $build/$exe is missing" >&2; exit 1; }
done

release=$build/release
mkdir -p "$build"
work=$(mktemp -d "$build/.release.XXXXXX")
trap 'rm -rf "$work"' EXIT

files=$work/$name
mkdir -p "$files"
cp "$build/app/veltrix.exe" "$build/cli/veltrix-cli.exe" "$files/"
crlf() { sed 's/\r$//; s/$/\r/'; }
crlf < "$root/LICENSE" > "$files/LICENSE.txt"
sed -e "s|@VELTRIX_VERSION@|$version|g" -e "s|@VELTRIX_HOMEPAGE@|$homepage|g" \
    "$root/resources/windows/README.txt.in" | crlf > "$files/README.txt"
if grep -q '@[A-Z_]*@' "$files/README.txt"; then
    echo "make-release: README.txt.in names a value this script does not fill in" >&2
    exit 1
fi

# The same bytes from the same build: every file dated by the last commit, stored in a fixed
# order without the extra Unix fields.
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
touch -d "@$stamp" "$files" "$files"/*
(cd "$work" && TZ=UTC zip -q -X -9 -D "$name.zip" "$name/veltrix.exe" "$name/veltrix-cli.exe" \
    "$name/LICENSE.txt" "$name/README.txt")

makensis -V2 -NOCD -DVERSION="$version" -DFILES="$files" -DHOMEPAGE="$homepage" \
    -DICON="$root/resources/pictures/MAINICON.ico" -DOUTFILE="$work/$name-setup.exe" \
    "$root/resources/windows/installer.nsi" >"$work/makensis.log" ||
    { cat "$work/makensis.log" >&2; exit 1; }

(cd "$work" && sha256sum "$name.zip" "$name-setup.exe" > SHA256SUMS)

rm -rf "$release" "$release.new"
mkdir -p "$release.new"
mv "$work/$name.zip" "$work/$name-setup.exe" "$work/SHA256SUMS" "$release.new/"
mv "$release.new" "$release"
for f in "$name.zip" "$name-setup.exe"; do
    echo "   $release/$f ($(( ($(stat -c %s "$release/$f") + 524288) / 1048576 )) MB)"
done
