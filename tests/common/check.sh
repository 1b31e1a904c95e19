# SPDX-License-Identifier: GPL-3.0-or-later
# What the shell tests share: a scratch folder that is gone afterwards, and checks counted as
# they go. Sourced, not run:
#   source tests/common/check.sh NAME     makes $scratch (veltrix-NAME.XXXXXX)
#   fail "what"; ok "what"                report one check
#   finish                                the summary; exits 1 if any check failed
scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltrix-$1.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failed" >&2
        exit 1
    fi
    echo "all passed"
}
