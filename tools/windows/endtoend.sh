#!/usr/bin/env bash
# The end-to-end test of the real veltrix.exe under Wine: the game's key written into the
# prefix's registry by Wine's own `reg` in the 32-bit view, as the game's installer does; one
# profile in the folder it names; the editor started, driven by real X input (xdotool) and
# watched through the screen's pixels (ImageMagick's import); the saved bytes and the backup
# checked. Needs WINEPREFIX (a prefix made by wineboot) and DISPLAY: tools/windows/test.sh
# provides both.
#   endtoend.sh path/to/veltrix.exe [OUTPUT_DIR]
# veltrix-cli.exe is looked for beside veltrix.exe (an unpacked release), then in the build's
# cli/. The screenshots go to OUTPUT_DIR, by default endtoend/ beside the build's app/.
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
: "${WINEPREFIX:?endtoend.sh needs a Wine prefix; run tools/windows/test.sh}"
: "${DISPLAY:?endtoend.sh needs an X display; run tools/windows/test.sh}"
output=${2:-$(dirname "$exe")/../endtoend}
rm -rf "$output" && mkdir -p "$output"

fail() {
    echo "FAIL: $*" >&2
    import -window root "$output/screen-at-failure.png" 2>/dev/null &&
        echo "      the screen: $output/screen-at-failure.png" >&2
    [ -s "$output/editor.log" ] && { echo "      the editor's output:" >&2; cat "$output/editor.log" >&2; }
    exit 1
}

key='HKLM\Software\Morvane Entertainment Company LLC\Halvorn\v1.0'
wine reg add "$key" /v 'Install Path' /t REG_SZ /d 'C:\Games\Halvorn' /reg:32 /f >/dev/null
wine reg query "$key" /v 'Install Path' /reg:64 >/dev/null 2>&1 &&
    fail "the key is in the 64-bit view too; the test must see the 32-bit one alone"
folder=$WINEPREFIX/drive_c/Games/Halvorn/PlayerProfiles
mkdir -p "$folder"
profile=$folder/Player_01.sav

# A profile of 200 bytes, every one known. Rank 3 (byte 49) lets the rank step up; mission 7
# (award cell column 2, row 1: bits 6 and 7 of byte 84) holds silver.
bytes=()
for i in $(seq 0 199); do bytes[i]=$(( (i * 37 + 11) & 255 )); done
name=Kestrel
bytes[3]=${#name}
for i in $(seq 0 18); do
    bytes[4 + i]=0
    [ "$i" -lt ${#name} ] && bytes[4 + i]=$(printf '%d' "'${name:i:1}")
done
bytes[49]=3
bytes[50]=5
bytes[84]=$(( (bytes[84] & 0x3F) | (2 << 6) ))
bytes[89]=$(( bytes[89] & ~0x03 ))
bytes[90]=$(( bytes[90] & ~0x10 ))
bytes[160]=$(( bytes[160] & 0x07 ))
write_bytes() {
    local b
    for b in "$@"; do printf "\\$(printf '%03o' "$b")"; done
}
write_bytes "${bytes[@]}" > "$profile"
cp "$profile" "$output/before.sav"
# What Save must make of it: the rank one up, mission 7 gold (a click too many taken back with
# Ctrl+Z); every other byte as it was.
expected=("${bytes[@]}")
expected[49]=4
expected[84]=$(( (bytes[84] & 0x3F) | (3 << 6) ))
write_bytes "${expected[@]}" > "$output/expected.sav"

# The command line finds the same: through the registry's 32-bit view to the profile.
cli=$(dirname "$exe")/veltrix-cli.exe
[ -f "$cli" ] || cli=$(dirname "$exe")/../cli/veltrix-cli.exe
if [ -f "$cli" ]; then
    located=$(cd "$WINEPREFIX/drive_c" && wine "$cli" locate 2>&1) ||
        fail "veltrix-cli.exe locate failed: $located"
    case $located in
    *"32-bit view"*Player_01.sav*) echo "   veltrix-cli.exe locate: found the key and Player_01.sav" ;;
    *) fail "veltrix-cli.exe locate did not find the key and the profile: $located" ;;
    esac

    # The game in Program Files (x86), and the VirtualStore copy Windows would have made of its
    # profile folder for the player (Wine makes none), under a LOCALAPPDATA of the test's own,
    # set inside Wine (Wine sets its own over the one it is given): the copy's player_01.sav
    # wins over the original's Player_01.sav, the original's Player_02.sav is listed too.
    protected='C:\Program Files (x86)\Halvorn'
    original="$WINEPREFIX/drive_c/Program Files (x86)/Halvorn/PlayerProfiles"
    store="$WINEPREFIX/drive_c/Veltrix Test/Local"
    copy="$store/VirtualStore/Program Files (x86)/Halvorn/PlayerProfiles"
    mkdir -p "$original" "$copy"
    cp "$profile" "$original/Player_01.sav"
    cp "$profile" "$original/Player_02.sav"
    cp "$profile" "$copy/player_01.sav"
    wine reg add "$key" /v 'Install Path' /t REG_SZ /d "$protected" /reg:32 /f >/dev/null
    located=$(cd "$(dirname "$cli")" &&
        wine cmd /c 'set LOCALAPPDATA=C:\Veltrix Test\Local&& veltrix-cli.exe locate' 2>&1 |
        tr -d '\r') || fail "veltrix-cli.exe locate failed in VirtualStore: $located"
    wine reg add "$key" /v 'Install Path' /t REG_SZ /d 'C:\Games\Halvorn' /reg:32 /f >/dev/null
    rm -rf "$WINEPREFIX/drive_c/Program Files (x86)/Halvorn" "$WINEPREFIX/drive_c/Veltrix Test"
    grep -qxF 'Profile folder: C:\Veltrix Test\Local\VirtualStore\Program Files (x86)\Halvorn\PlayerProfiles' \
        <<<"$located" || fail "veltrix-cli.exe locate did not choose the VirtualStore copy: $located"
    grep -qF "Windows redirects the game's writes there" <<<"$located" ||
        fail "veltrix-cli.exe locate did not say why it chose the VirtualStore copy: $located"
    grep -qxF '  player_01.sav' <<<"$located" && ! grep -q 'Player_01' <<<"$located" &&
        grep -qxF '  Player_02.sav (in C:\Program Files (x86)\Halvorn\PlayerProfiles)' <<<"$located" ||
        fail "veltrix-cli.exe locate did not list the copy's profile and the original's other: $located"
    echo "   veltrix-cli.exe locate: chose the VirtualStore copy, listed the original's other profile"
fi

# The colour of one screen pixel, as #RRGGBB.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p'
}

started=$(date +%s%N)
elapsed() { echo "$(( ($(date +%s%N) - started) / 1000000 )) ms"; }
(cd "$WINEPREFIX/drive_c" && exec wine "$exe") >"$output/editor.log" 2>&1 &
editor=$!
trap 'kill $editor 2>/dev/null || true' EXIT

window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Veltrix 2\.0$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 $editor 2>/dev/null || fail "veltrix.exe ended before it showed its window"
    sleep 0.1
done
[ -n "$window" ] || fail "no visible window named \"Veltrix 2.0\" within 30 s"
echo "   window after $(elapsed)"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH"x"$HEIGHT" = 400x300 ] || fail "the window is ${WIDTH}x$HEIGHT, not 400x300"

# The editor panel: the status line's lime rectangle and the grey button bar. The panel sits
# at (2, 2) in the window.
at() { echo $(( X + 2 + $1 )) $(( Y + 2 + $2 )); }
panel_shown() {
    [ "$(pixel $(at 92 273))" = "#00FF00" ] && [ "$(pixel $(at 393 293))" = "#00FF00" ] &&
        [ "$(pixel $(at 4 20))" = "#C0C0C0" ]
}
for _ in $(seq 150); do
    panel_shown && break
    sleep 0.1
done
panel_shown || fail "the editor panel did not show within 15 s of the window"
echo "   editor panel after $(elapsed)"
import -window root -crop "400x300+$X+$Y" "$output/panel.png"

# The welcome line is drawn in the status line, in "Arial" (Liberation Sans here): lit text.
lit=$(import -window root -crop "296x18+$(( X + 99 ))+$(( Y + 277 ))" -depth 8 txt:- |
    grep -c '#00FF00' || true)
[ "$lit" -gt 150 ] || fail "the status line shows no text ($lit lime pixels)"
echo "   status line: $lit lime pixels of text"

click() {
    xdotool mousemove $(at "$1" "$2") click 1
    sleep 0.3
}
click $(( 370 + 11 )) $(( 245 + 11 ))    # the rank's right arrow
click $(( 91 + 2 * 40 + 19 )) $(( 60 + 39 + 19 ))  # award cell of mission 7: gold
click $(( 91 + 2 * 40 + 19 )) $(( 60 + 39 + 19 ))  # again: none
# Ctrl+Z takes the second click back, Ctrl+Y does it again, Ctrl+Z once more: gold.
xdotool windowfocus --sync "$window"
for keys in ctrl+z ctrl+y ctrl+z; do
    xdotool key "$keys"
    sleep 0.3
done
click $(( 60 + 28 )) $(( 2 + 14 ))       # SAVE

backup=$folder/Player_01.prv
for _ in $(seq 100); do
    [ -f "$backup" ] && ! cmp -s "$profile" "$output/before.sav" && break
    sleep 0.1
done
[ -f "$backup" ] || fail "Save made no backup Player_01.prv within 10 s"
sleep 0.3
cmp -s "$backup" "$output/before.sav" ||
    fail "the backup differs from the old profile: $(cmp -l "$output/before.sav" "$backup" | head)"
cmp -s "$profile" "$output/expected.sav" ||
    fail "the saved profile differs from the expected one (offset from 1, octal expected, saved):
$(cmp -l "$output/expected.sav" "$profile" | head)"
echo "   saved after $(elapsed): rank and medal written (the click too many undone), every other byte kept, backup as before"

click $(( 233 + 28 )) $(( 2 + 14 ))      # QUIT
for _ in $(seq 100); do
    kill -0 $editor 2>/dev/null || break
    sleep 0.1
done
kill -0 $editor 2>/dev/null && fail "veltrix.exe still runs 10 s after QUIT"
wait $editor || fail "veltrix.exe ended with status $?"
echo "PASS: veltrix.exe under Wine, $(elapsed) in all"
