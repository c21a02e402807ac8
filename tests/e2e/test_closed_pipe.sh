#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Standard error a pipe whose reader has gone (`solvane 2>&1 | true`): Solvane's first
# line (no display) meets a closed pipe. It still launches the program at the start
# minute and ends with status 0; the launched program has SIGPIPE at its default.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

export SOLVANE_RECORDER_OUT="$WORK/recorded"
write_store_for_now <<STORE
params="a"
STORE

set +o pipefail
statuses=$(
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$BIN/solvane" 2>&1 | true
    echo "${PIPESTATUS[0]}"
)
set -o pipefail
[ "$statuses" = 0 ] || fail "solvane exited with status $statuses"
wait_for 10 test -s "$WORK/recorded" || fail "nothing was launched"
cat "$WORK/recorded"
[ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
! grep -q '^sigpipe:ignored' "$WORK/recorded" || fail "the launched program inherited the ignored SIGPIPE"
echo "PASS"
