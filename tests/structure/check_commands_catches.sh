#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# check_commands.py on a copy of the tracked files of $1 with two faults made in it:
# dbus-x11 taken out of the package lists, and an end-to-end check that requires a
# program no package has. The check must fail, naming each with what is missing, and
# find nothing else.
set -uo pipefail
ROOT="$1"
cd "$ROOT" || exit 1
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIP: $ROOT is not a git checkout" >&2
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir "$tree"
while IFS= read -r file; do
    [ -f "$file" ] && cp --parents -- "$file" "$tree/"
done < <(git ls-files)
git -C "$tree" init -q

fail() {
    echo "FAIL: $*"
    exit 1
}

sed -i -E 's/([( ])dbus-x11([ )])/\1\2/' "$tree/scripts/deps.sh"
lists=$(bash -c '. "$1"; echo " ${TEST_PACKAGES[*]} "' - "$tree/scripts/deps.sh")
[[ "$lists" != *" dbus-x11 "* ]] || fail "dbus-x11 is still in the copy's TEST_PACKAGES"
cat >"$tree/tests/e2e/test_needs_a_missing_tool.sh" <<'SCRIPT'
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require solvane-no-such-tool
SCRIPT

status=0
out=$(/usr/bin/python3 "$ROOT/tests/structure/check_commands.py" "$tree") || status=$?
echo "$out"
[ "$status" -eq 1 ] || fail "the check exited with $status, not 1"
grep -qE '^dbus-launch \(tests/e2e/test_no_session_bus\.sh:[0-9]+\): provided by dbus-x11, which no package list that scripts/test\.sh installs \(([A-Z_]+, )*TEST_PACKAGES(, [A-Z_]+)*\) names or pulls in$' <<<"$out" \
    || fail "no fault names dbus-launch, its script and dbus-x11"
grep -qE '^solvane-no-such-tool \(tests/e2e/test_needs_a_missing_tool\.sh:2\): not installed: no package provides it; add its package to scripts/deps\.sh$' <<<"$out" \
    || fail "no fault names the missing tool and its script"
grep -qx '2 fault(s); .*' <<<"$out" || fail "the check found other faults than the two made"
echo "PASS"
