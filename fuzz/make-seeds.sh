#!/usr/bin/env bash
# Makes the saved inputs of fuzz_state, fuzz_paths and fuzz_json (fuzz/corpus-*/), each a case
# that reaches a part of what the target tests; and, for fuzz_json, show's JSON of the codec's
# pilot, with the veltrix-cli given (a build's cli/veltrix-cli). Run once by hand; the inputs are
# committed.
#   fuzz/make-seeds.sh build/cli/veltrix-cli
set -euo pipefail
cli=$(realpath "${1:?name the veltrix-cli that writes the JSON}")
cd "$(dirname "$0")"
export LC_ALL=C
pilot=corpus/pilot # a profile without a byte 0xFE

# fuzz_state: a profile, then after 0xFE what the game writes over it before the save.
state=corpus-state
mkdir -p "$state"
cp "$pilot" "$state/profile-alone"
{ cat "$pilot"; printf '\376'; cat "$pilot"; } > "$state/game-wrote-the-same"
{ cat "$pilot"; printf '\376'; head -c 49 "$pilot"; printf '\011'; tail -c +51 "$pilot"; } \
    > "$state/game-changed-the-rank"
{ cat "$pilot"; printf '\376'; cat "$pilot"; printf 'more'; } > "$state/game-made-it-longer"
{ cat "$pilot"; printf '\376'; head -c 100 "$pilot"; } > "$state/game-cut-it-short"
{ cat "$pilot"; printf 'beyond the record'; printf '\376'; cat "$pilot"; printf 'beyond the recorD'; } \
    > "$state/bytes-beyond-the-record-differ"
{ head -c 4 "$pilot"; printf 'Ctl\001\033\177 \201\215\217\220\235\200\237\377z\000'; tail -c +24 "$pilot"; } \
    > "$state/name-with-controls-and-undefined-bytes"
{ head -c 4 "$pilot"; printf 'NineteenCharsLongXY'; tail -c +24 "$pilot"; } > "$state/name-without-end"
head -c 160 "$pilot" > "$state/one-byte-short"

# fuzz_paths: a path, a pattern, a name, then LOCALAPPDATA, ProgramFiles, ProgramFiles(x86) and
# SystemRoot, a line each.
paths=corpus-paths
mkdir -p "$paths"
env=$'C:\\Users\\J\xc3\xb6rg\\AppData\\Local\nC:\\Program Files\nC:\\Program Files (x86)\nC:\\Windows'
seed() { printf '%s\n%s\n%s\n%s\n' "$2" "$3" "$4" "$env" > "$paths/$1"; }
seed protected 'C:\Program Files (x86)\Halvorn\PlayerProfiles' 'Player_??.sav' 'Player_01.sav'
seed out-of-protected-with-dots 'C:\Program Files (x86)\..\Games\.\Halvorn\' '*.SAV' 'player_07.sav'
seed into-protected-with-dots 'c:/games/../PROGRAM FILES (X86)/Halv. ' '*a*a*a*b' 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac'
seed stream 'C:\Games\Halvorn\PlayerProfiles\Player_01.sav:x' 'Player_??.sav' $'Player_\xc3\xa9\xc3\xa9.sav'
seed device 'C:\Games\nul.sav. ' '?' $'\xc3\xa9'
seed share-long "\\\\server\\share\\$(printf 'a%.0s' $(seq 300))\\Player_01.sav" 'P*_*.s?v' 'Player_1.sav'
seed extended '\\?\C:\Games\CON' '**' ''
seed posix '/home/deck/.local/share/Steam/steamapps/compatdata/1/pfx/Player_01.sav' 'Player_??.sav' $'Player_\xff\xfe.sav'
seed no-extension 'C:\Games\Halvorn\Player_01' 'PLAYER_??.SAV' 'Player_01.sav'

# fuzz_json: what set --from-json takes.
json=corpus-json
mkdir -p "$json"
# (The file's name as show gives it is of this machine's: it is made a profile's plain name.)
"$cli" show --json "$pilot" | sed 's|"file": "[^"]*"|"file": "Player_01.sav"|' \
    > "$json/show-of-the-pilot.json"
"$cli" show --jsonl "$pilot" | sed 's|"file":"[^"]*"|"file":"Player_01.sav"|' | head -c -1 \
    > "$json/show-of-the-pilot-one-object.json"
printf '%s' '{"rank": {"value": 8}, "highestMission": {"chapter": 2, "mission": 3}}' > "$json/rank-and-mission"
printf '%s' '{"rank": {"name": "Cadet", "value": 1}}' > "$json/rank-by-name"
printf '%s' '{"medals": [{"chapter": 1, "mission": 5, "medal": "gold"}, {"number": 18, "medal": "none"}]}' \
    > "$json/medals"
printf '%s' '{"passcodes": [{"number": 35, "entered": true}], "items": [{"key": "tie", "owned": false}]}' \
    > "$json/passcodes-and-items"
printf '%s' '[{"rank": {"value": 3.5}}]' > "$json/not-a-whole-number"
printf '%s' '{"rank": {"value": 1e300}, "highestMission": {"value": -0.5}}' > "$json/far-beyond-int"
printf '%s' '{"format": "veltrix-profile", "version": 1, "doubts": [], "name": "x", "file": "y"}' \
    > "$json/only-what-is-not-taken"
printf '%s' '{"rnak": 1}' > "$json/unknown-key"
printf '%s' '[{}, {}]' > "$json/two-profiles"
printf '%s' '[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[' > "$json/deep"
printf '\357\273\277%s' '{"rank": {"value": 2}}' > "$json/byte-order-mark"
ls -l "$state" "$paths" "$json" | awk '/^-/ { n++; s += $5 } END { print n " inputs, " s " bytes" }'
