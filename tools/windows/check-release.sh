#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Windows release of a build (BUILD_DIR/release, made by the target release) as a
# player gets it, under Wine: the checksums; the zip's contents, unpacked, both programs run from
# there and the end-to-end test of the unpacked veltrix.exe; then the installer, run silently
# (/S) twice, once in a fresh prefix and once beside another program that claims .sav files:
# the files it puts where, the Start-menu entry, "Open with" for .sav in the registry, the
# installed veltrix-cli.exe, and the uninstaller, found through the registry as Windows finds
# it, leaving the prefix's files and registry exactly as they were. Needs WINEPREFIX (a prefix
# made by wineboot) and DISPLAY: tools/windows/test.sh provides both.
#   check-release.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
: "${WINEPREFIX:?check-release.sh needs a Wine prefix; run tools/windows/test.sh}"
: "${DISPLAY:?check-release.sh needs an X display; run tools/windows/test.sh}"
release=$build/release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=veltrix-$version-win64
check=$build/release-check
rm -rf "$check" && mkdir -p "$check"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
[ -d "$release" ] || fail "no $release: build it with tools/windows/build.sh"

echo "   release: $(cd "$release" && ls | tr '\n' ' ')"
(cd "$release" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not match"
[ "$(awk '{ print $2 }' "$release/SHA256SUMS" | sort | tr '\n' ' ')" = \
    "$name-setup.exe $name.zip " ] || fail "SHA256SUMS names other files: $(cat "$release/SHA256SUMS")"

# The zip: one folder of the four files, the programs those of the build.
listing=$(unzip -Z1 "$release/$name.zip" | sort | tr '\n' ' ')
[ "$listing" = "$name/LICENSE.txt $name/README.txt $name/veltrix-cli.exe $name/veltrix.exe " ] ||
    fail "the zip holds $listing"
unzip -q "$release/$name.zip" -d "$check/zip"
unpacked=$check/zip/$name
for exe in app/veltrix.exe cli/veltrix-cli.exe; do
    cmp -s "$build/$exe" "$unpacked/$(basename "$exe")" || fail "the zip's $(basename "$exe") is not the build's"
done
for text in LICENSE.txt README.txt; do
    lines=$(tr -cd '\n' < "$unpacked/$text" | wc -c)
    [ "$lines" -gt 20 ] && [ "$(grep -c $'\r$' "$unpacked/$text")" = "$lines" ] ||
        fail "$text does not end every line with CR LF"
done
for words in 'VirtualStore\<the same path without the drive>' 'copy /y Player_01.prv Player_01.sav' \
    'veltrix-cli locate' 'GNU General Public License'; do
    grep -qF "$words" "$unpacked/README.txt" || fail "README.txt does not tell \"$words\""
done
cmp -s <(tr -d '\r' < "$unpacked/LICENSE.txt") "$here/../../LICENSE" || fail "LICENSE.txt is not LICENSE"

# Each program answers from wherever it lies.
run_version() { # PROGRAM.exe EXPECTED
    local out
    out=$(cd "$(dirname "$1")" && wine "$1" --version 2>&1 | tr -d '\r') ||
        fail "$1 --version failed: $out"
    [ "$out" = "$2" ] || fail "$1 --version says \"$out\", not \"$2\""
}
run_version "$unpacked/veltrix-cli.exe" "veltrix-cli $version"
run_version "$unpacked/veltrix.exe" "veltrix $version"
echo "   zip: four files, both programs the build's and answering from the unpacked folder"
"$here/endtoend.sh" "$unpacked/veltrix.exe" "$build/endtoend"

# The installer. Keys that every Windows has, which a fresh Wine prefix lacks: with them there,
# whatever is left after the uninstall is the installer's.
for key in 'HKCU\Software\Classes\Applications' 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
    wine reg add "$key" /f >/dev/null
done
windows_dir() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')" | sed 's|/$||'; }
local_appdata=$(windows_dir LOCALAPPDATA)
start_menu=$(windows_dir APPDATA)/Microsoft/Windows/Start\ Menu/Programs
installed=$local_appdata/Programs/Veltrix
drive_c=$(winepath -u 'C:\' | sed 's|/$||')
classes='HKCU\Software\Classes'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrix'

# The prefix's files (but the temporary folders, where the uninstaller runs from) and the
# programs' part of the registry, as text: Software of both hives, without Wine's own settings
# (Wine keeps the state of the running session there, as it does in the rest of the hives).
snapshot() { # OUTPUT_PREFIX HIVE...
    (cd "$drive_c" && find . -ipath './users/*/temp' -prune -o -ipath './windows/temp' -prune -o \
        -print | sort) > "$1.files"
    local hive
    for hive in "${@:2}"; do
        wine reg export "$hive\Software" "$(winepath -w "$1.$hive.reg")" /y >/dev/null ||
            fail "reg export $hive\Software failed"
        iconv -f UTF-16 -t UTF-8 "$1.$hive.reg" | tr -d '\r' |
            awk 'BEGIN { RS = ""; ORS = "\n\n" } !/^\[HKEY_[A-Z_]*\\Software\\Wine[]\\]/' \
            > "$1.$hive.txt"
    done
}
# The data of a registry value ("" for the default one); fails when there is none (Wine's reg
# shows a default value that is not set as "(value not set)").
value() { # KEY NAME
    local out
    if [ -z "$2" ]; then out=$(wine reg query "$1" /ve 2>/dev/null) || return 1
    else out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1
    fi
    out=$(printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^    .*    REG_[A-Z_]*    \{0,1\}//p' | sed -n 1p)
    [ -z "$2" ] && [ "$out" = "(value not set)" ] && return 1
    printf '%s\n' "$out"
}
expect_value() { # KEY NAME DATA
    local got
    got=$(value "$1" "$2") || fail "no value \"$2\" in $1"
    [ "$got" = "$3" ] || fail "$1 \"$2\" is \"$got\", not \"$3\""
}
windows_path() { winepath -w "$1" | tr -d '\r'; }

# Another program's claim on .sav: its type is the default, and it is among the Open with types.
seed_other_program() {
    wine reg add "$classes\\.sav" /ve /d Other.Savegame /f >/dev/null
    wine reg add "$classes\\.sav\\OpenWithProgids" /v Other.Savegame /d '' /f >/dev/null
}
no_seed() { :; }

install_round() { # NAME SEED
    local round=$1 exe_w
    [ -e "$installed" ] && fail "$round: $installed is there before the install"
    "$2"
    snapshot "$check/before" HKCU HKLM
    local other_default
    other_default=$(value "$classes\\.sav" '' 2>/dev/null || true)

    (cd "$check" && wine "$release/$name-setup.exe" /S) || fail "$round: the installer failed"
    snapshot "$check/installed" HKCU HKLM

    # Exactly these files, nothing elsewhere (not under Program Files: no administrator).
    local rel_installed=./${installed#"$drive_c"/} rel_menu=./${start_menu#"$drive_c"/}
    local expected
    expected=$(printf '%s\n' "${rel_installed%/Veltrix}" "$rel_installed" \
        "$rel_installed"/{LICENSE.txt,README.txt,Uninstall.exe,veltrix-cli.exe,veltrix.exe} \
        "$rel_menu/Veltrix.lnk" | sort)
    local added
    added=$(comm -13 "$check/before.files" "$check/installed.files")
    [ "$added" = "$expected" ] || fail "$round: the installer added
$added
and not
$expected"
    for f in veltrix.exe veltrix-cli.exe README.txt LICENSE.txt; do
        cmp -s "$installed/$f" "$check/zip/$name/$f" || fail "$round: the installed $f is not the zip's"
    done
    cmp -s "$check/before.HKLM.txt" "$check/installed.HKLM.txt" ||
        fail "$round: the installer wrote into HKEY_LOCAL_MACHINE"

    exe_w=$(windows_path "$installed/veltrix.exe")
    # The link's target is there as the local path, once in ANSI and once in UTF-16.
    { strings -a "$start_menu/Veltrix.lnk"; strings -a -el "$start_menu/Veltrix.lnk"; } |
        grep "^.\{0,1\}$(printf '%s' "$exe_w" | sed 's/[][\.*^$]/\\&/g')\$" >/dev/null ||
        fail "$round: the Start menu's Veltrix.lnk does not start $exe_w"

    # Open with: listed for .sav by the program's key and by a type of its own; the default
    # program of .sav, if any, stays.
    expect_value "$classes\\Applications\\veltrix.exe\\shell\\open\\command" '' "\"$exe_w\" \"%1\""
    expect_value "$classes\\Applications\\veltrix.exe\\SupportedTypes" .sav ''
    expect_value "$classes\\.sav\\OpenWithProgids" Veltrix.PlayerProfile ''
    expect_value "$classes\\Veltrix.PlayerProfile\\shell\\open\\command" '' "\"$exe_w\" \"%1\""
    local default
    default=$(value "$classes\\.sav" '' 2>/dev/null || true)
    [ "$default" = "$other_default" ] ||
        fail "$round: the installer made .sav open with \"$default\" instead of \"$other_default\""
    if [ "$2" = seed_other_program ]; then
        expect_value "$classes\\.sav\\OpenWithProgids" Other.Savegame ''
    fi

    expect_value "$uninstall_key" DisplayName "Veltrix $version"
    expect_value "$uninstall_key" DisplayVersion "$version"
    expect_value "$uninstall_key" InstallLocation "$(windows_path "$installed")"
    run_version "$installed/veltrix-cli.exe" "veltrix-cli $version"

    # The uninstaller, as Settings > Apps starts it.
    local quiet uninstaller
    quiet=$(value "$uninstall_key" QuietUninstallString) || fail "$round: no QuietUninstallString"
    uninstaller=$(printf '%s' "$quiet" | sed -n 's/^"\([^"]*\)" \/S$/\1/p')
    [ -n "$uninstaller" ] || fail "$round: QuietUninstallString is $quiet"
    (cd "$check" && wine "$(winepath -u "$uninstaller")" /S) || fail "$round: the uninstaller failed"
    # It goes on in a copy of itself, which ends with it.
    wineserver -w
    # (It wrote nothing into HKEY_LOCAL_MACHINE, checked above, and so takes nothing from it.)
    snapshot "$check/after" HKCU
    local what
    for what in files HKCU.txt; do
        diff -u "$check/before.$what" "$check/after.$what" > "$check/left.$what" ||
            fail "$round: after the uninstall the prefix is not as it was (- before, + after; $check/left.$what):
$(head -n 40 "$check/left.$what")"
    done
    echo "   installer, $round: $(echo "$expected" | wc -l) files, Start menu, Open with; uninstall left nothing"
}
install_round "in a fresh prefix" no_seed
install_round "beside another program that claims .sav" seed_other_program
echo "PASS: the Windows release"
