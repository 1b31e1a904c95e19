#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands, as written: every ```sh block of it is run here, in a copy of the
# sources and scratch home folders, or named as skipped with the reason. A block this script
# does not know fails it, so that no command block of the README goes untried. The install
# routes run first (a build without the tests, the .deb, the bundle, the install into ~/.local),
# as the quick starts use what they make (the install last of them: the .deb and the bundle write
# the build folder's install_manifest.txt anew, as the README says); the uninstalls last.
#   readme-commands.sh SOURCE_DIR
set -uo pipefail
source_dir=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../common/check.sh" readme-commands
start=$(date +%s)

# The blocks, one file each, without the fence's indentation.
mkdir -p "$scratch/blocks"
awk -v dir="$scratch/blocks" '
    /^#/ { heading = $0 }
    !on && /^ *```sh$/ { on = 1; indent = index($0, "`") - 1; n++; f = dir "/" n; print heading > (f ".where"); next }
    on && /^ *```$/ { on = 0; close(f); next }
    on { print substr($0, indent + 1) > f }' "$source_dir/README.md"
count=$(find "$scratch/blocks" -name '*.where' | wc -l)
[ "$count" -gt 0 ] || { fail "no \`\`\`sh block in the README"; finish; }

# The sources as they are (committed or not, but nothing git ignores), where the README's
# build folder, build/, is one of our own.
copy=$scratch/veltrix
mkdir -p "$copy"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$copy" -xf -

# A session of the player's: their home, no display but Qt's offscreen one, nothing of ours.
home=
player() {
    env -u XDG_DATA_HOME -u XDG_DATA_DIRS -u XDG_CONFIG_HOME -u WINEPREFIX -u DESTDIR -u DISPLAY \
        -u WAYLAND_DISPLAY HOME="$home" PATH="$home/.local/bin:$PATH" QT_QPA_PLATFORM=offscreen "$@"
}
new_home() { home=$scratch/home-$1; mkdir -p "$home"; }

# run_block N CWD EXPECTED...: block N's lines in one shell in CWD, each line's exit status
# against EXPECTED, in turn (a line ending in | or \ goes on on the next). A line that starts
# the window (the program "veltrix" with no arguments) must still run after 5 s: it started and
# waits for the player; it is ended then.
run_block() {
    local n=$1 cwd=$2 script=$scratch/run-$1.sh statuses=$scratch/status-$1 line logical=
    shift 2
    : >"$statuses"
    {
        echo "cd $(printf %q "$cwd") || exit 99"
        while IFS= read -r line || [ -n "$line" ]; do
            logical+=$line
            if [[ $line == *'|' || $line == *'\' ]]; then logical+=$'\n'; continue; fi
            if [[ $logical =~ (^|[ /])veltrix$ ]]; then
                echo "timeout 5 bash -c $(printf %q "$logical")"
            else
                printf '{ %s\n}\n' "$logical"
            fi
            echo "echo \$? >>$(printf %q "$statuses")"
            logical=
        done <"$scratch/blocks/$n"
    } >"$script"
    player bash "$script" >"$scratch/out-$n" 2>&1
    local got want="$*"
    got=$(tr '\n' ' ' <"$statuses" | sed 's/ $//')
    if [ "$got" = "$want" ]; then
        ok "$(cat "$scratch/blocks/$n.where"): $(head -n 1 "$scratch/blocks/$n") (exit status $got)"
    else
        fail "$(cat "$scratch/blocks/$n.where"): wanted the exit statuses $want, got $got:"$'\n'"$(cat "$scratch/blocks/$n")"$'\n'"$(tail -n 20 "$scratch/out-$n")"
    fi
}
skip() { echo "skipped: $(cat "$scratch/blocks/$1.where"): $(head -n 1 "$scratch/blocks/$1"): $2"; }
expect() { if [[ $3 == *"$2"* ]]; then ok "$1"; else fail "$1: wanted \"$2\", got: $3"; fi; }

# block PATTERN: n is the first block not yet taken with a line that PATTERN (grep -xE)
# matches; 0 when there is none.
declare -A done_blocks
block() {
    local f
    for f in "$scratch"/blocks/*.where; do
        n=$(basename "$f" .where)
        [ -n "${done_blocks[$n]:-}" ] && continue
        if grep -qxE -- "$1" "$scratch/blocks/$n"; then done_blocks[$n]=1; return; fi
    done
    fail "the README has no block with a line \"$1\""
    n=0
    : >"$scratch/blocks/0"; echo "(none)" >"$scratch/blocks/0.where"
}

# A Wine prefix at PREFIX with the game's key and three pilots, Player_01.sav with a backup.
game_prefix() {
    local prefix=$1 profiles=$1/drive_c/Games/Halvorn/PlayerProfiles
    mkdir -p "$prefix/dosdevices" "$(dirname "$profiles")"
    ln -s ../drive_c "$prefix/dosdevices/c:"
    printf '%s\n' 'WINE REGISTRY Version 2' '#arch=win64' '' \
        '[Software\\Wow6432Node\\Morvane Entertainment Company LLC\\Halvorn\\v1.0] 1700000000' \
        '"Install Path"="C:\\Games\\Halvorn"' >"$prefix/system.reg"
    "$copy/build/cli/veltrix-cli" demo "$profiles" >/dev/null &&
        "$copy/build/cli/veltrix-cli" set "$profiles/Player_01.sav" --rank 3 >/dev/null ||
        fail "the game's prefix at $prefix"
    echo "$profiles"
}

# Each route builds without the tests: every configure line says so (the routes share one
# build folder here, whose cache would keep the first line's choice).
lines=$(cat "$scratch"/blocks/[0-9]* | grep -E '^cmake -S ' | grep -v -- '-DVELTRIX_TESTS=OFF')
[ -z "$lines" ] && ok "every configure line builds without the tests" ||
    fail "configured with the tests: $lines"

echo "== Install: the .deb"
block 'cmake --build build -j4 && \(cd build && cpack -G DEB\)'
# Its last line installs into the system, which a test leaves alone; the package test checks
# the .deb unpacked, as installed.
head -n -1 "$scratch/blocks/$n" >"$scratch/blocks/$n.deb" && mv "$scratch/blocks/$n.deb" "$scratch/blocks/$n"
run_block "$n" "$copy" 0 0
expect "the .deb's programs" "./usr/libexec/veltrix/veltrix-cli-qt" "$(dpkg-deb -c "$copy/build/veltrix_2.0_amd64.deb" 2>&1)"
echo "skipped: sudo apt install ./build/veltrix_2.0_amd64.deb: changes the system; the package test checks the .deb as installed"

echo "== Install: the bundle"
block 'cmake --build build --target bundle'
run_block "$n" "$copy" 0 0
bundle=$copy/build/veltrix-2.0-x86_64.tar.gz
[ -f "$bundle" ] && ok "the bundle is made" || fail "no $bundle"

echo "== Install: from source into ~/.local, without the tests"
new_home source
block 'cmake --install build --prefix ~/.local'
run_block "$n" "$copy" 0 0 0
if [ -e "$copy/build/tests" ] || [ -n "$(find "$copy/build" -name 'tst_*' -type f -perm -u+x)" ]; then
    fail "the build without the tests built tests"; else ok "the build has no tests"; fi
expect "the installed editor" "veltrix 2.0" "$(player veltrix --version 2>&1)"
[ -x "$home/.local/libexec/veltrix/veltrix-cli-qt" ] && ok "veltrix-cli-qt in ~/.local/libexec/veltrix" ||
    fail "no ~/.local/libexec/veltrix/veltrix-cli-qt"
source_home=$home

echo "== Install: the packages"
block 'sudo apt-get install .*'
skip "$n" "changes the system's packages; install_readme_packages compares the line with tools/setup.sh"

echo "== Quick start: on a Steam Deck"
new_home deck
mkdir -p "$home/Downloads" && cp "$bundle" "$home/Downloads/"
profiles=$(game_prefix "$home/.local/share/Steam/steamapps/compatdata/480/pfx")
before=$(cmp "$profiles/Player_01.sav" "$profiles/Player_01.prv" >/dev/null 2>&1; echo $?)
block 'mkdir -p ~/Applications && tar .*'; run_block "$n" "$home" 0 0 124
expect "the menu entry" "Exec=$home/Applications/veltrix-2.0-x86_64/veltrix" \
    "$(cat "$home"/.local/share/applications/*.desktop 2>&1)"
block '~/Applications/veltrix-2.0-x86_64/veltrix-cli locate'; run_block "$n" "$home" 0
expect "locate names the profile" "Player_01.sav" "$(cat "$scratch/out-$n")"
cp "$profiles/Player_01.sav" "$scratch/saved" && cp "$profiles/Player_01.prv" "$scratch/backup"
block '~/Applications/veltrix-2.0-x86_64/veltrix-cli restore Player_01.sav'; run_block "$n" "$profiles" 0
if [ "$before" = 1 ] && cmp -s "$profiles/Player_01.sav" "$scratch/backup" && cmp -s "$profiles/Player_01.prv" "$scratch/saved"; then
    ok "restore put the backup back, the profile as it was in the backup"; else fail "restore: the profile and its backup"; fi
block '~/Applications/veltrix-2.0-x86_64/remove-menu-entry'; run_block "$n" "$home" 0 0
left=$(cd "$home" && find . \( -path ./.local/share/Steam -o -path ./Downloads \) -prune -o -print |
    grep -iE 'veltrix|halvorn')
[ -z "$left" ] && ok "removed: nothing of the bundle left" || fail "left after the removal: $left"

echo "== Quick start: on a Linux desktop"
home=$source_home
block 'veltrix'
# As the .deb installs it: here the install into ~/.local of the source route.
sed -i '/^sudo apt install /d' "$scratch/blocks/$n"
echo "skipped: sudo apt install ./build/veltrix_2.0_amd64.deb: changes the system; veltrix is the one installed into ~/.local"
run_block "$n" "$home" 124
game_prefix "$home/Games/halvorn-prefix" >/dev/null
block 'WINEPREFIX=~/Games/halvorn-prefix veltrix'; run_block "$n" "$home" 1 124
expect "locate finds the game in that prefix" "Player_01.sav" \
    "$(player env WINEPREFIX="$home/Games/halvorn-prefix" veltrix-cli locate 2>&1)"
profiles=$(game_prefix "$home/.wine")
cp "$profiles/Player_01.prv" "$scratch/backup"
block 'cd ~/.wine/drive_c/Games/Halvorn/PlayerProfiles'; run_block "$n" "$home" 0 0
cmp -s "$profiles/Player_01.sav" "$scratch/backup" && ok "restore put the backup back" ||
    fail "restore: the profile is not the backup"

echo "== The command line"
mkdir -p "$home/pilots" && player veltrix-cli demo "$home/pilots" >/dev/null
# Each line 0 (locate finds the game in ~/.wine), but diff's: the backup and the profile differ.
block 'veltrix-cli demo ~/halvorn-demo .*'; run_block "$n" "$home/pilots" 0 0 0 0 0 0 0 0 0 0 1 0 0
[ -f "$home/halvorn-demo/Player_03.sav" ] && ok "demo made ~/halvorn-demo" || fail "demo: no ~/halvorn-demo"

echo "== Building and testing"
block '\./test\.sh .*'
skip "$n" "./run.sh --demo: install_run_sh runs run.sh on a copy (CMake stood in for); ./test.sh: CI runs it (.ci/run)"

echo "== Install: the uninstall of ~/.local"
rm -rf "$home/pilots" "$home/halvorn-demo" "$home/Games" "$home/.wine" "$home/.config" "$home/.cache"
block 'xargs rm < build/install_manifest.txt'; run_block "$n" "$copy" 0 0 0
left=$(cd "$home" && find . -mindepth 1 | grep -vE '^\./\.local(/share(/mime(/.*)?|/applications(/mimeinfo\.cache)?)?)?$')
[ -z "$left" ] && ok "nothing left but the desktop's caches" || fail "left after the uninstall: $left"

for f in "$scratch"/blocks/*.where; do
    n=$(basename "$f" .where)
    [ -n "${done_blocks[$n]:-}" ] ||
        fail "a command block this test does not run ($(cat "$f")):"$'\n'"$(cat "$scratch/blocks/$n")"
done
echo "   $count blocks, $(( $(date +%s) - start )) s"
finish
