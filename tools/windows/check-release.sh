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
# Every file of the release, the sources too, and nothing else.
[ "$(awk '{ print $2 }' "$release/SHA256SUMS" | sort | tr '\n' ' ')" = \
    "$(cd "$release" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')" ] ||
    fail "SHA256SUMS names other files than the release's: $(cat "$release/SHA256SUMS")"
qt_dsc=$(cd "$release" && ls qt6-base_*.dsc 2>/dev/null) || fail "no Qt source package in the release"
for f in "$name.zip" "$name-setup.exe" "veltrix-$version-source.tar.gz" qt-configure.txt; do
    [ -f "$release/$f" ] || fail "the release lacks $f"
done
# The Qt source package whole: each file its .dsc names, with that checksum.
awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $1 "  " $3 }' \
    "$release/$qt_dsc" > "$check/qt-source.sums"
[ "$(wc -l < "$check/qt-source.sums")" -ge 2 ] || fail "$qt_dsc names no files"
(cd "$release" && sha256sum --check --strict --quiet "$check/qt-source.sums") ||
    fail "the Qt source package does not match its $qt_dsc"
grep -q -- '-DBUILD_SHARED_LIBS=OFF' "$release/qt-configure.txt" || fail "qt-configure.txt is not the configure line"
# The source archive is this tree.
tar -C "$check" -xzf "$release/veltrix-$version-source.tar.gz"
for f in CMakeLists.txt tools/windows/build.sh cli/main.cpp resources/windows/installer.nsi; do
    cmp -s "$check/veltrix-$version/$f" "$here/../../$f" || fail "the source archive's $f is not this tree's"
done
echo "   sources: veltrix-$version-source.tar.gz, $qt_dsc and its files, qt-configure.txt"

# The zip: one folder of the programs, the texts, the document and the notices.
listing=$(unzip -Z1 "$release/$name.zip" | grep -v "^$name/licenses/." | sort | tr '\n' ' ')
[ "$listing" = "$name/LICENSE.txt $name/README.txt $name/docs/profile-json.md $name/veltrix-cli.exe $name/veltrix.exe " ] ||
    fail "the zip holds $listing"
unzip -q "$release/$name.zip" -d "$check/zip"
unpacked=$check/zip/$name
# Every part the link maps show inside the programs has its notice.
qt_prefix=$(sed -n 's|^Qt6_DIR:PATH=\(.*\)/lib/cmake/Qt6$|\1|p' "$build/CMakeCache.txt")
qt_version=$(sed -n 's/^set(PACKAGE_VERSION "\([0-9.]*\)")$/\1/p' "$qt_prefix/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake")
python3 "$here/notices.py" check "$unpacked/licenses" "$qt_prefix" \
    "${VELTRIX_QT_SOURCE:-$(dirname "$qt_prefix")/qt6-base-$qt_version-source}" "$build" \
    "$build/app/veltrix.exe.map" "$build/cli/veltrix-cli.exe.map" ||
    fail "a part linked into the programs has no notice in licenses/"
echo "   notices: $(ls "$unpacked/licenses" | wc -l) files, every part of the link maps"
for exe in app/veltrix.exe cli/veltrix-cli.exe; do
    cmp -s "$build/$exe" "$unpacked/$(basename "$exe")" || fail "the zip's $(basename "$exe") is not the build's"
done
for text in LICENSE.txt README.txt; do
    lines=$(tr -cd '\n' < "$unpacked/$text" | wc -c)
    [ "$lines" -gt 20 ] && [ "$(grep -c $'\r$' "$unpacked/$text")" = "$lines" ] ||
        fail "$text does not end every line with CR LF"
done
for words in 'VirtualStore\<the same path without the drive>' 'copy /y Player_01.prv Player_01.sav' \
    'veltrix-cli locate' 'GNU GPL, version 3 or later' 'Qt under the GNU LGPL, version 3' \
    "veltrix-$version-source.tar.gz" "$qt_dsc" 'Windows 10 or later' 'licenses\Qt.txt'; do
    grep -qF "$words" "$unpacked/README.txt" || fail "README.txt does not tell \"$words\""
done
grep -qiE '\.example|@[A-Z_]+@' "$unpacked/README.txt" "$unpacked/licenses/README.txt" &&
    fail "README.txt holds a placeholder: $(grep -iE '\.example|@[A-Z_]+@' "$unpacked/README.txt")"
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
echo "   zip: both programs the build's and answering from the unpacked folder"

# The command line as cmd gives it: wildcards expanded by the program, /? for help, the
# document named where it lies.
wine "$unpacked/veltrix-cli.exe" demo 'C:\veltrix-demo' >/dev/null 2>&1 || fail "veltrix-cli demo failed"
in_cmd() { (cd "$unpacked" && wine cmd /c "$@" 2>&1 | tr -d '\r') || true; }
out=$(in_cmd veltrix-cli show 'C:\veltrix-demo\Player_0*.sav')
for pilot in 'Nova Calder' 'Ryn Ostrava' 'Tamsin Vey'; do
    [[ $out == *"$pilot"* ]] || fail "cmd: veltrix-cli show Player_0*.sav did not show $pilot: $out"
done
out=$(in_cmd veltrix-cli '/?')
[[ $out == *"Usage: veltrix-cli COMMAND"* ]] || fail "cmd: veltrix-cli /? is not the help: $out"
out=$(in_cmd veltrix-cli show '/?' | tr -s ' \n' '  ')
[[ $out == *"$(winepath -w "$unpacked/docs/profile-json.md" | tr -d '\r')"* ]] ||
    fail "cmd: veltrix-cli show /? does not name the zip's docs\\profile-json.md: $out"
rm -rf "$(winepath -u 'C:\veltrix-demo')"
echo "   cmd: show Player_0*.sav shows the three pilots, /? is the help, show /? names docs\\profile-json.md"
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

# Clicks QUIT of the editor's window until the editor has ended (Wine may take the first click
# for bringing the window forward).
quit_editor() { # PID WINDOW
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$2")"
    for _ in $(seq 20); do
        kill -0 "$1" 2>/dev/null || break
        xdotool mousemove $((X + 261)) $((Y + 16)) click 1
        for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    done
    kill -0 "$1" 2>/dev/null && fail "the editor did not end on QUIT"
    wait "$1" || true
}

# setup.exe /S and Uninstall.exe /S while the program is in use: each ends with exit code 4 and
# changes nothing; first with the editor running (the mutex it holds), then with veltrix.exe held
# open as Windows holds a running program (Wine holds none).
expect_refused() { # WHAT COMMAND...
    local what=$1 status=0
    shift
    (cd "$check" && wine "$@") >"$check/refused.log" 2>&1 || status=$?
    [ $status -eq 4 ] || fail "$what ended with $status, not 4 (in use): $(cat "$check/refused.log")"
}
while_in_use() { # UNINSTALLER
    local uninstaller=$1 sums editor window helper
    sums=$(cd "$installed" && find . -type f | sort | xargs sha256sum)
    (cd "$check" && exec wine "$installed/veltrix.exe") >"$check/editor.log" 2>&1 &
    editor=$!
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name '^Veltrix 2\.0$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        kill -0 $editor 2>/dev/null || fail "the installed veltrix.exe ended: $(cat "$check/editor.log")"
        sleep 0.1
    done
    [ -n "$window" ] || fail "the installed veltrix.exe showed no window within 30 s"
    expect_refused "setup.exe /S with Veltrix running" "$release/$name-setup.exe" /S
    expect_refused "Uninstall.exe /S with Veltrix running" "$uninstaller" /S
    quit_editor $editor "$window"

    # hold_open keeps the file until its standard input ends: a pipe whose one writer is a
    # process of its own (no other program may inherit it, or the input would never end).
    rm -f "$check/hold.in" && mkfifo "$check/hold.in"
    (cd "$check" && exec wine "$build/tests/install/hold_open.exe" "$(windows_path "$installed/veltrix.exe")" \
        <"$check/hold.in" >"$check/hold.out" 2>&1) &
    helper=$!
    sleep 600 >"$check/hold.in" &
    local writer=$!
    for _ in $(seq 300); do grep -q holding "$check/hold.out" 2>/dev/null && break; sleep 0.1; done
    grep -q holding "$check/hold.out" || fail "hold_open did not take veltrix.exe: $(cat "$check/hold.out")"
    expect_refused "setup.exe /S with veltrix.exe held open" "$release/$name-setup.exe" /S
    expect_refused "Uninstall.exe /S with veltrix.exe held open" "$uninstaller" /S
    kill $writer
    wait $helper || fail "hold_open failed: $(cat "$check/hold.out")"
    [ "$(cd "$installed" && find . -type f | sort | xargs sha256sum)" = "$sums" ] ||
        fail "a refused setup.exe or Uninstall.exe changed the install"
    echo "   in use (the editor running, veltrix.exe held open): setup.exe /S and Uninstall.exe /S end with 4, change nothing"
}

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
        "$rel_installed"/{docs,docs/profile-json.md,licenses} \
        $(cd "$check/zip/$name" && ls licenses/* | sed "s|^|$rel_installed/|") \
        "$rel_menu/Veltrix.lnk" | sort)
    local added
    added=$(comm -13 "$check/before.files" "$check/installed.files")
    [ "$added" = "$expected" ] || fail "$round: the installer added
$added
and not
$expected"
    for f in veltrix.exe veltrix-cli.exe README.txt LICENSE.txt docs/profile-json.md licenses/Qt.txt; do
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
    [ "$2" = no_seed ] && while_in_use "$(winepath -u "$uninstaller")"
    (cd "$check" && wine "$(winepath -u "$uninstaller")" /S) || fail "$round: the uninstaller failed"
    # Uninstall.exe /S returns when it is done: at once, every file but itself is gone, and the
    # registry's entries (Windows lets it move itself away; under Wine, where a running program
    # cannot even be moved, a copy of it removes it as soon as it has ended).
    snapshot "$check/returned" HKCU
    diff -u "$check/before.HKCU.txt" "$check/returned.HKCU.txt" >"$check/left.returned" ||
        fail "$round: Uninstall.exe /S returned before the registry was as it was:
$(head -n 40 "$check/left.returned")"
    local rest
    rest=$(cd "$installed" 2>/dev/null && find . -mindepth 1 | grep -vx './Uninstall.exe' || true)
    [ -z "$rest" ] || fail "$round: Uninstall.exe /S returned and left $rest"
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
# The zip's editor writes nothing outside its folder: OPEN, then Cancel, and quit leave the
# registry and the prefix's files as they were (Qt's dialog keeps its history and last folder
# under HKEY_CURRENT_USER\Software\QtProject for every Qt program).
snapshot "$check/dialog-before" HKCU
(cd "$check" && exec wine "$unpacked/veltrix.exe") >"$check/editor.log" 2>&1 &
editor=$!
window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Veltrix 2\.0$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 $editor 2>/dev/null || fail "the zip's veltrix.exe ended: $(cat "$check/editor.log")"
    sleep 0.1
done
[ -n "$window" ] || fail "the zip's veltrix.exe showed no window within 30 s"
# OPEN, clicked again until the dialog shows: the buttons take clicks once the title picture has
# slid apart.
eval "$(xdotool getwindowgeometry --shell "$window")"
dialog=
for _ in $(seq 40); do
    xdotool mousemove $((X + 33)) $((Y + 16)) click 1
    for _ in $(seq 30); do
        dialog=$(xdotool search --onlyvisible --name '^Open' 2>/dev/null | head -n1 || true)
        [ -n "$dialog" ] && break 2
        sleep 0.1
    done
done
[ -n "$dialog" ] || { import -window root "$check/no-dialog.png"; fail "OPEN showed no dialog ($check/no-dialog.png)"; }
xdotool windowactivate --sync "$dialog" key Escape 2>/dev/null || xdotool key Escape
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Open' >/dev/null 2>&1 || break
    sleep 0.1
done
quit_editor $editor "$window"
wineserver -w
snapshot "$check/dialog-after" HKCU
for what in files HKCU.txt; do
    diff -u "$check/dialog-before.$what" "$check/dialog-after.$what" >"$check/dialog-left.$what" ||
        fail "OPEN and Cancel left (- before, + after):
$(head -n 40 "$check/dialog-left.$what")"
done
echo "   zip's editor: OPEN, Cancel and quit leave the registry and the prefix as they were"

# Windows before 10: refused with exit code 3, nothing installed. (Debian's Wine says it is
# Windows 7 unless told otherwise: the rounds below are on Windows 10.)
wine reg add 'HKCU\Software\Wine' /v Version /d win7 /f >/dev/null
status=0
(cd "$check" && wine "$release/$name-setup.exe" /S) >/dev/null 2>&1 || status=$?
wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null
[ $status -eq 3 ] || fail "setup.exe /S on Windows 7 ended with $status, not 3"
[ -e "$installed" ] && fail "setup.exe /S on Windows 7 installed $installed"
echo "   Windows 7: setup.exe /S refuses with 3, installs nothing"

install_round "in a fresh prefix" no_seed
install_round "beside another program that claims .sav" seed_other_program
echo "PASS: the Windows release"
