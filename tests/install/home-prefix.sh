#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install into a home folder, as the README gives it: file managers know profiles at
# once (the MIME and desktop-entry caches are made there), and the README's uninstall leaves
# nothing of the editor. A staged install (DESTDIR, or a folder the desktop does not read, as
# the bundle's) gets no caches.
#   home-prefix.sh SOURCE_DIR BUILD_DIR APP_ID
set -uo pipefail
source_dir=$1 build=$(realpath "$2") app_id=$3
source "$(dirname "${BASH_SOURCE[0]}")/../common/check.sh" home-prefix
# expect WHAT EXPECTED ACTUAL: ACTUAL must contain EXPECTED
expect() { if [[ $3 == *"$2"* ]]; then ok "$1"; else fail "$1: wanted \"$2\", got: $3"; fi; }

home=$scratch/home
# A home that has some of the folders already, with another program's files in them: the
# uninstall takes away the folders the install made and leaves these.
mkdir -p "$home/.local/bin" "$home/.local/share/applications"
printf '#!/bin/sh\n' >"$home/.local/bin/other-tool"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool\n' \
    >"$home/.local/share/applications/other.desktop"
before=$(cd "$home" && find . | sort)
# A user's session: no XDG_ variables, the system's data folders as the default.
as_user() { env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u DESTDIR HOME="$home" "$@"; }
# The component's own manifest, so that a user's build/install_manifest.txt stays as it is.
install_into() { # PREFIX [ENV...]
    local prefix=$1
    shift
    as_user "$@" cmake --install "$build" --prefix "$prefix" --component Unspecified \
        >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "cmake --install --prefix $prefix"; }
}
manifest=$build/install_manifest_Unspecified.txt

"$build/cli/veltrix-cli" demo "$scratch/pilots" >/dev/null
profile=$scratch/pilots/Player_01.sav
filetype() { as_user XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$profile" 2>&1; }

echo "== cmake --install build --prefix ~/.local"
install_into "$home/.local"
data=$home/.local/share
expect "xdg-mime query filetype" "application/x-halvorn-profile" "$(filetype)"
expect "the MIME database knows the type" "Halvorn player profile" \
    "$(cat "$data/mime/application/x-halvorn-profile.xml" 2>&1)"
expect "the desktop database names the editor for it" "application/x-halvorn-profile=$app_id.desktop" \
    "$(cat "$data/applications/mimeinfo.cache" 2>&1)"
expect "the editor is installed" "veltrix 2.0" "$("$home/.local/bin/veltrix" --version 2>&1)"

echo "== the README's uninstall"
# Its commands as they stand, from the line with the manifest on, for this home and manifest.
uninstall=$(awk '/^## /{on = ($0 == "## Install")} on' "$source_dir/README.md" |
    awk '/^ +xargs rm < build\/install_manifest.txt$/ {on = 1} on && /^ *(```)?$/ {exit} on')
if [ -z "$uninstall" ]; then
    fail "the README's Install has no \"xargs rm < build/install_manifest.txt\""
else
    echo "$uninstall"
    uninstall=${uninstall//build\/install_manifest.txt/\"$manifest\"}
    (cd "$home" && as_user bash -ec "${uninstall//\~/\"$home\"}") || fail "the README's uninstall"
fi
expect "xdg-mime query filetype after the uninstall" "application/x-spss-sav" "$(filetype)"
# All as before, files and folders, but the desktop's own caches brought up to date.
left=$(diff <(echo "$before") <(cd "$home" && find . | sort) |
    grep -vE '^> \./\.local/share/(mime(/.*)?|applications/mimeinfo\.cache)$' | grep '^[<>]')
if [ -z "$left" ]; then ok "the home as before, but the desktop's caches"; else fail "after the uninstall, against before the install: $left"; fi
left=$(grep -rilE 'veltrix|halvorn' "$home")
if [ -z "$left" ]; then ok "no cache names the editor"; else fail "still named in: $left"; fi

echo "== staged installs"
# name | prefix | environment
while IFS='|' read -r name prefix env; do
    rm -rf "$scratch/stage" "$scratch/other"
    read -ra env <<<"$env"
    install_into "$prefix" "${env[@]}"
    found=$(find "$scratch/stage" "$scratch/other" -name mime.cache -o -name mimeinfo.cache 2>/dev/null)
    if [ -z "$found" ] && [ -n "$(find "$scratch/stage" "$scratch/other" -name "$app_id.xml" 2>/dev/null)" ]; then
        ok "$name: installed, no caches"; else fail "$name: caches $found"; fi
done <<CASES
DESTDIR into ~/.local|$home/.local|DESTDIR=$scratch/stage
a folder the desktop does not read|$scratch/other|
CASES

finish
