#!/usr/bin/env bash
# Makes the start-up fuzz target's saved inputs (fuzz/corpus-startup/): small pieces of real
# registry files written by Wine (../shared/fixtures/*.reg.xz, or the folder given), and
# hostile cases made here. Run once by hand; the pieces are committed.
set -euo pipefail
cd "$(dirname "$0")"
fixtures=${1:-../../shared/fixtures}
out=corpus-startup
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C

for f in wine8-win32-system wine8-win64-system wine8-win64-nokey-system; do
    xz -dc "$fixtures/$f.reg.xz" > "$tmp/$f.reg"
done

# The header (everything before the first section), then the sections numbered FROM to TO,
# and for each different match of PATTERN the first section with it.
cut_sections() { # file from to pattern
    awk -v from="$2" -v to="$3" -v pattern="$4" '
        /^\[/ { n++; keep = (n >= from && n <= to) }
        n == 0 { print; next }
        { block[n] = block[n] $0 "\n"; if (pattern != "" && match($0, pattern) && !seen[substr($0, RSTART, RLENGTH)]++) wanted[n] = 1 }
        END { for (i = 1; i <= n; i++) if ((i >= from && i <= to) || wanted[i]) printf "%s", block[i] }
    ' "$1"
}
section_of() { # file pattern: the number of the first section with a line matching it
    awk -v pattern="$2" '/^\[/ { n++ } $0 ~ pattern { print n; exit }' "$1"
}

k32=$(section_of "$tmp/wine8-win32-system.reg" 'Halvorn')
cut_sections "$tmp/wine8-win32-system.reg" $((k32 - 2)) $((k32 + 1)) '' > "$out/wine32-key.reg"
k64=$(section_of "$tmp/wine8-win64-system.reg" 'Halvorn')
cut_sections "$tmp/wine8-win64-system.reg" $((k64 - 1)) "$k64" \
    '"SymbolicLinkValue"|=str\(7\):"cryptnet|ProgramFilesPath"=str\(2\)|=hex\(ffff0007\)' \
    > "$out/wine64-key-and-value-forms.reg"
cut_sections "$tmp/wine8-win64-nokey-system.reg" 1 8 '' > "$out/wine64-nokey.reg"

# Hostile: cut short inside a string and inside a run-on hex value, CRLF line ends, no first
# line, an absurdly long value, a section name never closed, escapes without digits.
key32="$out/wine32-key.reg"
head -c "$(($(grep -bo 'Games' "$key32" | head -1 | cut -d: -f1) + 2))" "$key32" \
    > "$out/cut-inside-a-string.reg"
hex="$out/wine64-key-and-value-forms.reg"
head -c "$(($(grep -bo '\\$' "$hex" | head -1 | cut -d: -f1) + 1))" "$hex" \
    > "$out/cut-after-a-continued-line.reg"
sed 's/$/\r/' "$key32" > "$out/crlf-line-ends.reg"
tail -n +2 "$key32" > "$out/no-first-line.reg"
{
    printf 'WINE REGISTRY Version 2\n\n[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1\n'
    printf '"Install Path"="C:\\\\'
    head -c 6000 /dev/zero | tr '\0' 'A'
    printf '"\n'
} > "$out/huge-line.reg"
printf 'WINE REGISTRY Version 2\n[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0 1\n"Install Path"="C:\\\\Games"\n' \
    > "$out/section-never-closed.reg"
printf 'WINE REGISTRY Version 2\n#arch=win64\n[Software\\\\Wow6432Node\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1\n"Install Path"="C:\\\\Spiele\\\\Halv\\xf6rn \\x00f6a \\x3a9 \\xd83d\\xde00 \\x \\xg \\777 \\"\n@=str(2):"%%ProgramFiles%%\\0tail"\n"install path"=hex(1):43,00,3a,00,\\\n  5c,00\n' \
    > "$out/escapes-and-cases.reg"
# Expandable strings, from the prefix's environment: a chain of variables, names in other case
# and not set, one that names itself; and variables each twice the one before, far beyond what
# Windows holds (expanded only up to its 32,767 characters).
environment='[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1\n'
key='[Software\\\\Morvane Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1\n'
{
    printf 'WINE REGISTRY Version 2\n#arch=win64\n\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1\n'
    printf '"ProgramFilesDir"="C:\\\\Program Files"\n"ProgramFilesDir (x86)"="C:\\\\Program Files (x86)"\n\n'
    printf "$environment"'"windir"=str(2):"%%SystemRoot%%"\n"Games"=str(2):"%%WINDIR%%\\\\Games"\n"Self"=str(2):"%%Self%%;x"\n\n'
    printf "$key"'"Install Path"=str(2):"%%games%%\\\\%%ProgramFiles(x86)%%\\\\%%NOPE%%\\\\%%self%%\\\\100%%"\n'
} > "$out/expand-environment.reg"
{
    printf 'WINE REGISTRY Version 2\n\n'"$environment"'"V0"="x"\n'
    for n in $(seq 40); do printf '"V%d"=str(2):"%%V%d%%%%V%d%%"\n' "$n" $((n - 1)) $((n - 1)); done
    printf '\n'"$key"'"Install Path"=str(2):"C:\\\\%%V40%%"\n'
} > "$out/expand-doubling.reg"
# The key where the mark search's 64-byte blocks end: the search starts after the first
# section, so a filler line puts the vendor's name at byte 56 of the first block, and in the
# other its letter spelled as an escape, the backslash at byte 60.
block_edge() { # filler length, vendor as written
    printf 'WINE REGISTRY Version 2\n#arch=win64\n\n[Software\\\\Classes] 1\n%s\n' "$(printf "%$1s" '' | tr ' ' .)"
    printf '[Software\\\\%s Entertainment Company LLC\\\\Halvorn\\\\v1.0] 1\n"Install Path"="C:\\\\Games"\n' "$2"
}
block_edge 44 Morvane > "$out/key-at-a-block-end.reg"
block_edge 42 'Morvan\x65' > "$out/escaped-key-at-a-block-end.reg"
awk 'BEGIN { srand(12); for (i = 0; i < 512; i++) printf "%c", int(rand() * 255) + 1 }' \
    > "$out/binary-garbage"

# Steam's libraryfolders.vdf, as Steam writes it, and broken ones.
cat > "$out/libraryfolders.vdf" <<'VDF'
"libraryfolders"
{
	"0"
	{
		"path"		"/home/deck/.local/share/Steam"
		"label"		""
		"contentid"		"4719283746519283746"
		"totalsize"		"0"
		"apps"
		{
			"228980"		"421653720"
			"1493710"		"1156382003"
		}
	}
	"1"
	{
		"path"		"/run/media/mmcblk0p1"
		"label"		"SD \"card\"\\tab\there"
		"apps"
		{
			"2231380"		"7462034"
		}
	}
}
VDF
cat > "$out/vdf-conditions-comments.vdf" <<'VDF'
// written by hand
"LibraryFolders" [$LINUX]
{
	path /mnt/games // a bare word
	"PATH" "/second" [$WIN32]
	"nested" { "a" { "b" "c" } }
}
VDF
{ for i in $(seq 70); do printf '"k" {'; done; for i in $(seq 70); do printf '}'; done; } \
    > "$out/vdf-nested-too-deep.vdf"
{ for i in $(seq 60); do printf '"k%d"\n{\n' "$i"; done; for i in $(seq 60); do printf '}\n'; done; } \
    > "$out/vdf-nested-deep.vdf"
printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"/home/unclosed\n' > "$out/vdf-unclosed-quote.vdf"
printf '"libraryfolders" { "0" { "path" "/x" }\n' > "$out/vdf-unclosed-block.vdf"
printf '}}} "key" \xef\xbb\xbf"a" {\n' > "$out/vdf-stray-braces.vdf"

# Windows paths for the prefix (the first line of an input).
for p in 'C:\Games\Halvorn\PlayerProfiles' 'c:/games/HALVORN/playerprofiles/player_01.sav' \
         'D:\Spiele\HALVÖRN' 'e:\nowhere' 'C:..\..\..\..\etc' 'C:\loop\loop\.\Games\..\windows' \
         'Z:\' 'C:' '1:\x' '\\server\share'; do
    printf '%s\n' "$p" > "$out/path-$(printf '%s' "$p" | tr -c 'A-Za-z0-9' '_' | cut -c1-40)"
done
ls -l "$out" | awk '{ s += $5 } END { print NR - 1 " inputs, " s " bytes" }'
