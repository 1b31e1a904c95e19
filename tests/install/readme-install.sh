#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's Install section gives one apt-get line, and it holds what tools/setup.sh says
# building, the .deb and the bundle take: nothing missing (a fresh Debian 12 has no cmake),
# nothing left over.
#   readme-install.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
# shellcheck source=SCRIPTDIR/../../tools/setup.sh
source "$source_dir/tools/setup.sh"
install=$(awk '/^## /{on = ($0 == "## Install")} on' "$source_dir/README.md")
lines=$(grep -E 'apt-get install' <<<"$install")
if [ "$(grep -c . <<<"$lines")" -ne 1 ]; then
    echo "FAIL: wanted one apt-get install line in the README's Install, found: ${lines:-none}" >&2
    exit 1
fi
read -ra words <<<"${lines#*apt-get install}"
named=$(printf '%s\n' "${words[@]}" | grep -v '^-' | sort -u)
wanted=$(printf '%s\n' "${veltrix_packages[@]}" "${veltrix_release_packages[@]}" | sort -u)
if [ "$named" != "$wanted" ]; then
    echo "FAIL: the README's apt-get line differs from tools/setup.sh:" >&2
    diff <(echo "$wanted") <(echo "$named") | grep '^[<>]' | sed 's/^</  missing:/; s/^>/  not in tools\/setup.sh:/' >&2
    exit 1
fi
echo "ok: the README's apt-get line: $(tr '\n' ' ' <<<"$named")"
