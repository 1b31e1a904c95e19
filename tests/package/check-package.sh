#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package test: builds the .deb from the build folder, unpacks it into a scratch root and
# checks what a user gets: the control data, the programs, the desktop entry, the metainfo,
# the MIME type as GLib sees it, the man pages, the bash completion, the window without a
# display; then the bundle the same way, when it has been built (target bundle).
#   check-package.sh BUILD_DIR APP_ID BUNDLE.tar.gz
set -uo pipefail
build=$1 app_id=$2 bundle=$3
source "$(dirname "${BASH_SOURCE[0]}")/../common/check.sh" package
# expect WHAT EXPECTED ACTUAL: ACTUAL must contain EXPECTED
expect() { if [[ $3 == *"$2"* ]]; then ok "$1"; else fail "$1: wanted \"$2\", got: $3"; fi; }

echo "== the Debian package"
# Without a maintainer (none configured, none in the environment) cpack refuses, saying how.
if [ -z "$(sed -n 's/^VELTRIX_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")" ]; then
    out=$(cd "$build" && env -u DEBEMAIL -u DEBFULLNAME cpack -G DEB -B "$scratch/deb-refused" 2>&1)
    if [ $? -ne 0 ] && [[ $out == *"-DVELTRIX_MAINTAINER="* ]] && [ -z "$(ls "$scratch/deb-refused"/*.deb 2>/dev/null)" ]; then
        ok "cpack without a maintainer: refused, naming VELTRIX_MAINTAINER"; else
        fail "cpack without a maintainer: $out"; fi
    # The one this test makes its packages with.
    export DEBFULLNAME="Veltrix package test" DEBEMAIL=package-test@example.org
fi
(cd "$build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; exit 1; }
deb=$(ls "$scratch"/deb/*.deb)
info=$(dpkg-deb --info "$deb")
for field in "Package: veltrix" "Version: 2.0" "Section: utils" "Maintainer: " "Description: "; do
    expect "control: $field" "$field" "$info"
done

# What Debian asks of a package: lintian with no error or warning, and none of the pedantic
# tags of hardening and stripping.
lintian_out=$(lintian --pedantic --info --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
if grep -qE '^[EW]: ' <<<"$lintian_out" ||
        grep -qE 'hardening-no-|binary-has-unneeded-section|unstripped-binary' <<<"$lintian_out"; then
    fail "lintian: $lintian_out"; else ok "lintian --pedantic: ${lintian_out:-no tag}"; fi
# The debug information, split off into the -dbgsym package, one file per program's build id.
ddeb=$(ls "$scratch"/deb/*-dbgsym_*.ddeb 2>/dev/null)
debug_files=$([ -n "$ddeb" ] && dpkg-deb -c "$ddeb")
for program in veltrix veltrix-cli; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/bin/$program" >"$scratch/$program.elf"
    id=$(readelf -n "$scratch/$program.elf" | sed -n 's/.*Build ID: \([0-9a-f]*\)/\1/p')
    [[ $(file -b "$scratch/$program.elf") == *", stripped"* ]] || fail "deb: $program is not stripped"
    if [ -n "$id" ] && [[ $debug_files == *"usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"* ]]; then
        ok "deb: $program stripped, its debug information in $(basename "$ddeb")"; else
        fail "deb: no debug information for $program (build id $id) in ${ddeb:-no .ddeb}"; fi
done
# No address that leads nowhere: the fields of what was not given are left out.
for field in Homepage; do
    value=$(dpkg-deb --field "$deb" $field)
    configured=$(sed -n 's/^VELTRIX_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
    [ "$value" = "$configured" ] && ok "control: $field \"$value\" as configured" ||
        fail "control: $field \"$value\", configured \"$configured\""
done
depends=$(dpkg-deb --field "$deb" Depends)
for dep in fonts-liberation2 libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    expect "Depends names $dep" "$dep" "$depends"
done
root=$scratch/root
dpkg -x "$deb" "$root"
usr=$root/usr
if grep -rlE 'veltrix\.example|\.example/' "$root" >"$scratch/placeholders"; then
    fail "deb: a placeholder address in $(tr '\n' ' ' <"$scratch/placeholders")"; else
    ok "deb: no placeholder address"; fi
[ -f "$usr/share/doc/veltrix/changelog.gz" ] && ok "deb: changelog.gz" || fail "deb: no changelog.gz"

cli_checks() { # LABEL VELTRIX-CLI VELTRIX [RUN-PREFIX...]
    local label=$1 cli=$2 window=$3
    shift 3
    expect "$label: veltrix-cli --version" "veltrix-cli 2.0" "$("$@" "$cli" --version 2>&1)"
    "$@" "$cli" demo "$scratch/demo-$label" >/dev/null 2>&1
    expect "$label: veltrix-cli show" "Nova Calder" "$("$@" "$cli" show "$scratch/demo-$label/Player_01.sav" 2>&1)"
    # show --json is answered without Qt, show in words by the part with Qt it starts.
    expect "$label: veltrix-cli show --json" '"name": "Nova Calder"' "$("$@" "$cli" show --json "$scratch/demo-$label/Player_01.sav" 2>&1)"
    expect "$label: veltrix --version" "veltrix 2.0" "$("$@" "$window" --version 2>&1)"
    # The window starts offscreen and is still running after three seconds.
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch/run timeout 3 "$@" "$window" \
        "$scratch/demo-$label/Player_01.sav" >"$scratch/offscreen.log" 2>&1
    local status=$?
    if [ $status -eq 124 ]; then ok "$label: the window starts offscreen"; else
        fail "$label: the window ended with $status offscreen: $(cat "$scratch/offscreen.log")"; fi
}
mkdir -m 700 "$scratch/run"
cli_checks deb "$usr/bin/veltrix-cli" "$usr/bin/veltrix"
# show --help names the JSON format's document where the package put it.
expect "deb: show --help names the installed profile-json.md" \
    "$usr/share/doc/veltrix/profile-json.md" "$("$usr/bin/veltrix-cli" show --help | tr -s ' \n' '  ')"
[ -f "$usr/share/doc/veltrix/profile-json.md" ] && ok "deb: profile-json.md installed" ||
    fail "deb: no /usr/share/doc/veltrix/profile-json.md"

echo "== the window without a display"
no_display() { # LABEL ENV...
    local label=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$usr/bin/veltrix" \
        >"$scratch/out" 2>"$scratch/err" </dev/null
    local status=$? lines
    lines=$(grep -c . "$scratch/err")
    if [ $status -eq 1 ] && [ "$lines" -eq 1 ]; then ok "$label: $(cat "$scratch/err")"; else
        fail "$label: status $status (wanted 1), $lines lines (wanted 1): $(cat "$scratch/err")"; fi
}
no_display "no DISPLAY"
no_display "DISPLAY of no server" DISPLAY=:169 XDG_RUNTIME_DIR="$scratch/run"

echo "== desktop entry, metainfo, icons"
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
out=$(desktop-file-validate "$desktop" 2>&1)
if [ -f "$desktop" ] && [ -z "$out" ]; then ok "desktop-file-validate: clean"; else fail "desktop-file-validate: $out"; fi
out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1)
if [ $? -eq 0 ] && ! grep -qE '^[EW]:' <<<"$out"; then ok "appstreamcli validate --no-net: $(tail -1 <<<"$out")"; else
    fail "appstreamcli validate --no-net: $out"; fi
expect "metainfo id" "<id>$app_id</id>" "$(cat "$metainfo")"
expect "metainfo launchable" ">$app_id.desktop</launchable>" "$(cat "$metainfo")"
expect "desktop entry's icon" "Icon=$app_id" "$(cat "$desktop")"
expect "the program's desktop file name" "$app_id" "$(strings -e l "$usr/bin/veltrix" | grep -x "$app_id")"
for size in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    expect "icon $size px" "PNG image data, $size x $size" "$(file -b "$icon")"
done

echo "== the MIME type, as GLib sees it"
data=$scratch/xdg-data
mkdir -p "$data/mime/packages"
cp "$usr/share/mime/packages/"*.xml "$data/mime/packages/"
update-mime-database "$data/mime" >/dev/null 2>&1
cp "$scratch/demo-deb/Player_01.sav" "$scratch/demo-deb/Player_01.prv"
cp "$scratch/demo-deb/Player_01.sav" "$scratch/demo-deb/PLAYER_07.SAV"
for f in Player_01.sav Player_01.prv PLAYER_07.SAV; do
    expect "xdg-mime query filetype $f" "application/x-halvorn-profile" \
        "$(XDG_DATA_HOME=$data XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$scratch/demo-deb/$f" 2>&1)"
    expect "gio info $f" "standard::content-type: application/x-halvorn-profile" \
        "$(XDG_DATA_HOME=$data gio info -a standard::content-type "$scratch/demo-deb/$f" 2>&1)"
done
expect "the type's description" "<comment>Halvorn player profile</comment>" \
    "$(cat "$data/mime/application/x-halvorn-profile.xml")"

echo "== man pages"
for program in veltrix veltrix-cli; do
    page=$usr/share/man/man1/$program.1.gz
    out=$(MANWIDTH=100 man -l "$page" 2>&1)
    expect "man -l $program: NAME" "$program - " "$out"
    # The page holds the program's own help, option by option.
    for option in $("$usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
        expect "man -l $program: $option" "$option" "$out"
    done
done
expect "man -l veltrix-cli: a command's help" "--all-passcodes" "$(MANWIDTH=100 man -l "$usr/share/man/man1/veltrix-cli.1.gz")"
expect "man -l veltrix-cli: the installed profile-json.md" "/usr/share/doc/veltrix/profile-json.md" \
    "$(MANWIDTH=200 man -l "$usr/share/man/man1/veltrix-cli.1.gz")"

echo "== bash completion"
completion=$usr/share/bash-completion/completions/veltrix-cli
complete_words() { # the words bash offers for the command line "$*"
    bash -c 'source /usr/share/bash-completion/bash_completion
             source "$1"; shift
             COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
             _veltrix_cli veltrix-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
             printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" "$@"
}
expect "completion: commands" "demo diff help locate restore set show" "$(complete_words veltrix-cli '')"
expect "completion: show's options" "--help --json --jsonl" "$(complete_words veltrix-cli show --)"
expect "completion: set's options" "--all-items --all-medals --all-passcodes" "$(complete_words veltrix-cli set f.sav --all)"
expect "completion: set --force" "--force --from-json" "$(complete_words veltrix-cli set f.sav --f)"
expect "completion: item keys" "seeker-missiles= seeker-torpedoes=" "$(complete_words veltrix-cli set f.sav --item se)"
expect "completion: item value" "off on" "$(complete_words veltrix-cli set f.sav --item falcon=)"
expect "completion: medal words" "bronze gold none silver" "$(complete_words veltrix-cli set f.sav --all-medals '')"
expect "completion: one medal" "silver" "$(complete_words veltrix-cli set f.sav --medal 2.3=s)"

# desktop_exec KEY FILE: the program that KEY (Exec or TryExec) of a desktop entry names, read
# as a desktop reads it: the file's escapes first, then Exec's quoting and its %%.
desktop_exec() {
    local value out="" c i quoted=0
    value=$(grep -m1 "^$1=" "$2") || return 1
    value=${value#*=}
    for ((i = 0; i < ${#value}; i++)); do
        c=${value:i:1}
        if [ "$c" = '\' ]; then
            i=$((i + 1))
            case ${value:i:1} in s) c=' ' ;; t) c=$'\t' ;; n) c=$'\n' ;; r) c=$'\r' ;; *) c=${value:i:1} ;; esac
        fi
        out+=$c
    done
    [ "$1" = TryExec ] && { printf '%s\n' "$out"; return; }
    value=$out out=""
    for ((i = 0; i < ${#value}; i++)); do
        c=${value:i:1}
        if [ $quoted = 1 ] && [ "$c" = '\' ]; then
            i=$((i + 1))
            c=${value:i:1}
        elif [ "$c" = '"' ]; then
            quoted=$((1 - quoted))
            continue
        elif [ $quoted = 0 ] && [ "$c" = ' ' ]; then
            break
        elif [ "$c" = % ] && [ "${value:i+1:1}" = % ]; then
            i=$((i + 1))
        fi
        out+=$c
    done
    printf '%s\n' "$out"
}

# The bundle's install-menu-entry and remove-menu-entry, for a user whose data folder already
# holds another program's entry and type, and in an empty XDG_DATA_HOME; from a folder whose
# name needs Exec's quoting.
menu_entry_checks() {
    local odd="$scratch/deck/Games \$HOME \"x\" \\q 100% #1" label dir data env before after exec
    mkdir -p "$odd" "$scratch/deck/home/.local/share/applications" \
        "$scratch/deck/home/.local/share/mime/packages" "$scratch/xdg-empty"
    cp -a "$b" "$odd/"
    printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%f\nMimeType=application/x-other;\n' \
        >"$scratch/deck/home/.local/share/applications/other.desktop"
    printf '%s\n' '<?xml version="1.0"?>' \
        '<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">' \
        '  <mime-type type="application/x-other"><comment>Other</comment><glob pattern="*.other"/></mime-type>' \
        '</mime-info>' >"$scratch/deck/home/.local/share/mime/packages/other.xml"
    update-mime-database "$scratch/deck/home/.local/share/mime" >/dev/null 2>&1
    update-desktop-database "$scratch/deck/home/.local/share/applications"
    echo "not text" >"$scratch/deck/file.other"
    # label | bundle folder | HOME | XDG_DATA_HOME
    while IFS='|' read -r label dir home xdg; do
        data=${xdg:-$home/.local/share}
        env=(env -u XDG_DATA_DIRS -u XDG_DATA_HOME HOME="$home" XDG_CURRENT_DESKTOP=GNOME)
        [ -n "$xdg" ] && env+=(XDG_DATA_HOME="$xdg")
        before=$(find "$data" | sort)
        out=$("${env[@]}" "$dir/install-menu-entry" 2>&1) || fail "$label: install-menu-entry: $out"
        entry=$data/applications/$app_id.desktop
        out=$(desktop-file-validate "$entry" 2>&1)
        if [ -f "$entry" ] && [ -z "$out" ]; then ok "$label: desktop-file-validate: clean"; else
            fail "$label: desktop-file-validate: $out"; fi
        for key in Exec TryExec; do
            exec=$(desktop_exec $key "$entry")
            if [ "$exec" = "$dir/veltrix" ] && [ -x "$exec" ]; then ok "$label: $key names the bundle's launcher"; else
                fail "$label: $key names \"$exec\", wanted \"$dir/veltrix\": $(grep "^$key=" "$entry")"; fi
        done
        expect "$label: the entry starts the bundle's editor" "veltrix 2.0" "$("$(desktop_exec Exec "$entry")" --version 2>&1)"
        for size in 16 32 48 64 128 256; do
            cmp -s "$dir/share/icons/hicolor/${size}x$size/apps/$app_id.png" \
                "$data/icons/hicolor/${size}x$size/apps/$app_id.png" || fail "$label: no $size px icon"
        done
        expect "$label: the type of profiles" "application/x-halvorn-profile" \
            "$("${env[@]}" xdg-mime query filetype "$scratch/demo-bundle/Player_01.sav" 2>&1)"
        expect "$label: the type's program" "$app_id.desktop" \
            "$(grep '^application/x-halvorn-profile=' "$data/applications/mimeinfo.cache" 2>&1)"
        out=$("${env[@]}" "$dir/remove-menu-entry" 2>&1) || fail "$label: remove-menu-entry: $out"
        after=$(find "$data" | sort)
        if [ "$after" = "$before" ] && ! grep -rqiE 'veltrix|halvorn' "$data"; then
            ok "$label: remove-menu-entry leaves the data folder as it was"; else
            fail "$label: remove-menu-entry left: $(diff <(echo "$before") <(echo "$after"))$(grep -rliE 'veltrix|halvorn' "$data")"; fi
        [ -n "$xdg" ] && [ -e "$home" ] && fail "$label: $home was written, not XDG_DATA_HOME"
    done <<CASES
~/.local/share, with another program's|$odd/$(basename "$b")|$scratch/deck/home|
an empty XDG_DATA_HOME|$b|$scratch/deck/no-home|$scratch/xdg-empty
CASES
    expect "the other program's type stays" "application/x-other" \
        "$(env -u XDG_DATA_DIRS -u XDG_DATA_HOME HOME="$scratch/deck/home" XDG_CURRENT_DESKTOP=GNOME \
               xdg-mime query filetype "$scratch/deck/file.other" 2>&1)"
}

# The bundle's editor under a window manager, with an empty XDG_CONFIG_HOME: OPEN, then Cancel,
# and quit leave nothing there (Qt's dialog keeps its state in QtProject.conf for every Qt
# program).
dialog_checks() {
    local display="" xvfb wm editor window dialog config=$scratch/xdg-config
    # A display of its own, which Xvfb picks and names (no race with other tests' servers).
    Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$scratch/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    [ -s "$scratch/display" ] || { fail "the dialog check: Xvfb named no display"; return; }
    display=:$(tr -d '\n' <"$scratch/display")
    mkdir -p "$config"
    DISPLAY=$display openbox >/dev/null 2>&1 &
    wm=$!
    # A window mapped while the window manager is still taking over the screen stays unmapped.
    for _ in $(seq 100); do
        DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    DISPLAY=$display XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$scratch/run "$b/veltrix" \
        "$scratch/demo-bundle/Player_01.sav" >"$scratch/dialog.log" 2>&1 &
    editor=$!
    # The first start of a bundle may build the font cache first.
    window=$(DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --name '^Veltrix 2\.0$' | head -n1)
    local X=0 Y=0 WIDTH HEIGHT SCREEN WINDOW
    [ -n "$window" ] && eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
    # OPEN, clicked again until the dialog shows: the buttons take clicks once the title picture
    # has slid apart.
    dialog=
    for _ in $(seq 20); do
        [ -n "$window" ] || break
        DISPLAY=$display xdotool mousemove $((X + 33)) $((Y + 16)) click 1
        dialog=$(DISPLAY=$display timeout 3 xdotool search --sync --onlyvisible --name '^Open' | head -n1)
        [ -n "$dialog" ] && break
    done
    if [ -n "$dialog" ]; then
        DISPLAY=$display xdotool windowactivate --sync "$dialog" key Escape
        for _ in $(seq 50); do DISPLAY=$display xdotool search --onlyvisible --name '^Open' >/dev/null || break; sleep 0.1; done
        DISPLAY=$display xdotool mousemove $((X + 261)) $((Y + 16)) click 1 # QUIT
    else
        fail "bundle: OPEN showed no dialog (window \"$window\" at $X,$Y; windows:$(DISPLAY=$display \
            xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
                printf ' "%s"' "$(DISPLAY=$display xdotool getwindowname "$w")"; done)): $(cat "$scratch/dialog.log")"
    fi
    for _ in $(seq 100); do kill -0 $editor 2>/dev/null || break; sleep 0.1; done
    kill $editor 2>/dev/null && fail "bundle: the editor did not quit"
    kill $wm $xvfb 2>/dev/null
    wait $wm $xvfb 2>/dev/null
    if [ -n "$dialog" ] && [ -z "$(ls -A "$config")" ]; then
        ok "bundle: OPEN, Cancel and quit under openbox leave XDG_CONFIG_HOME empty"; else
        fail "bundle: XDG_CONFIG_HOME holds after OPEN and Cancel: $(cd "$config" && find . | tr '\n' ' ')"; fi
}

echo "== the bundle"
if [ ! -f "$bundle" ]; then
    echo "not built (cmake --build $build --target bundle): skipped"
elif [ "$bundle" -ot "$build/cli/veltrix-cli" ] || [ "$bundle" -ot "$build/app/veltrix" ]; then
    fail "$bundle is older than the programs: build the target bundle again"
else
    mkdir "$scratch/bundle"
    tar -C "$scratch/bundle" -xzf "$bundle"
    b=$(echo "$scratch"/bundle/*)
    for elf in "$b"/bin/veltrix "$b"/bin/veltrix-cli "$b"/libexec/veltrix/veltrix-cli-qt "$b"/lib/*.so* \
        "$b"/plugins/*/*.so; do
        runpath=$(readelf -d "$elf" | grep -oE '(RUNPATH|RPATH).*\[.*\]')
        [[ $runpath == *'[$ORIGIN'* ]] || fail "$elf: no \$ORIGIN-relative path ($runpath)"
        missing=$(ldd "$elf" | grep -E 'not found|libQt6[^ ]* => /(usr|lib)')
        [ -z "$missing" ] || fail "$elf loads from outside the bundle: $missing"
    done
    ok "every library and plugin of the bundle: \$ORIGIN-relative, Qt from the bundle"
    [ -f "$b/translations/qtbase_de.qm" ] && ok "bundle holds Qt's translations" ||
        fail "bundle lacks translations/qtbase_de.qm"
    for plugin in platforms/libqxcb.so platforms/libqwayland-generic.so; do
        [ -f "$b/plugins/$plugin" ] && ok "bundle holds $plugin" || fail "bundle lacks $plugin"
    done
    expect "bundle's font" "Liberation Sans" "$(FONTCONFIG_FILE=$b/share/fonts/fonts.conf fc-match Arial 2>&1)"
    cli_checks bundle "$b/veltrix-cli" "$b/veltrix"
    expect "bundle: man -l veltrix-cli names the bundle's profile-json.md" \
        "described in the bundle's share/doc/veltrix/profile-json.md" \
        "$(MANWIDTH=200 man -l "$b/share/man/man1/veltrix-cli.1.gz" | tr -s ' \n' '  ')"
    # Every library and plugin it ships, with its Debian package's copyright file as it is.
    missing=""
    for f in "$b"/lib/*.so* "$b"/plugins/*/*.so "$b"/translations/*.qm; do
        rel=${f#"$b"/}
        pkg=$(awk -v f="$rel" '$1 == f { print $2 }' "$b/licenses/README")
        if [ -z "$pkg" ] || ! cmp -s "$b/licenses/$pkg.copyright" "/usr/share/doc/$pkg/copyright"; then
            missing+=" $rel(${pkg:-no package})"
        fi
    done
    [ -z "$missing" ] && ok "bundle: every library, plugin and translation has its package's copyright in licenses/" ||
        fail "bundle: shipped without its notice:$missing"
    expect "bundle's README: Qt's licence" "Qt, under the GNU LGPL version 3" "$(tr '\n' ' ' <"$b/README")"
    # An older C library than the bundle's own is named before anything is loaded.
    mkdir -p "$scratch/old-glibc"
    printf '#!/bin/sh\n[ "$1" = GNU_LIBC_VERSION ] && echo "glibc 2.31"\n' >"$scratch/old-glibc/getconf"
    chmod +x "$scratch/old-glibc/getconf"
    out=$(PATH="$scratch/old-glibc:$PATH" "$b/veltrix-cli" --version 2>&1)
    status=$?
    need=$(sed -n 's/^need=//p' "$b/veltrix-cli")
    if [ $status -eq 1 ] && [[ $out == *"needs glibc $need or later; this system has glibc 2.31"* ]]; then
        ok "bundle on glibc 2.31: $(head -n1 <<<"$out")"; else
        fail "bundle on glibc 2.31: status $status: $out"; fi
    dialog_checks
    menu_entry_checks
    # Where the system's Qt and fonts are out of sight (a mount namespace hides them), as on a
    # system that never had them.
    qt_libs=(/usr/lib/*/libQt6*.so*)
    qt_dir=$(dirname "${qt_libs[0]}")/qt6
    if [ -d "$qt_dir" ] && unshare -m mount -t tmpfs none "$qt_dir" 2>/dev/null; then
        hidden=$scratch/hidden
        {
            echo '#!/bin/sh'
            echo 'set -e'
            echo "mount -t tmpfs none '$qt_dir'"
            echo 'mount -t tmpfs none /usr/share/fonts'
            printf "mount --bind /dev/null '%s'\n" "${qt_libs[@]}"
            echo 'exec "$@"'
        } >"$hidden.sh"
        printf '#!/bin/sh\nexec unshare -m sh "%s" "$@"\n' "$hidden.sh" >"$hidden"
        chmod +x "$hidden"
        expect "Qt hidden: the system's Qt is gone" "file too short" "$("$hidden" "$usr/bin/veltrix-cli" --version 2>&1)"
        cli_checks hidden "$b/veltrix-cli" "$b/veltrix" "$hidden"
    else
        echo "the check with the system's Qt hidden needs root and mount namespaces: skipped"
    fi
fi

finish
