#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A folder on a file system that stops answering (a dead network share; here hangfs, a
# small FUSE file system of the tests that never answers a lookup until told to). As the
# skin directory: the window is up within 3 s, with the built-in pictures and one report,
# and the launch fires at the start minute. As the launch's working directory: the window
# is up within 3 s, Solvane launches and ends without waiting, and the program starts in
# that directory once it answers. Solvane's clock is put 6 s before a start minute with
# libfaketime.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

require_faketime
SHARE="$WORK/share"
start_hangfs "$SHARE"
start_display
export SOLVANE_RECORDER_OUT="$WORK/recorded"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# $1: further lines of [Options]. Starts solvane 6 s before a start minute of its clock
# and checks that its window is up within 3 s; sets T_REAL.
start_case() {
    rm -f "$WORK/recorded"
    : >"$WORK/solvane.log"
    local started
    started=$(now_ms)
    start_solvane_before_minute 6 <<STORE
file="$BIN/launchrecorder"
$1
STORE
    wait_for 10 own_solvane_windows >/dev/null || fail "no window; solvane $(solvane_state)"
    local up=$(($(now_ms) - started))
    echo "window up after $up ms"
    [ "$up" -lt "$UP_LIMIT" ] || fail "the window took $up ms to come up (limit $UP_LIMIT ms)"
}

# Within 3 s, or within 2 s more than a start without a hanging folder takes on this
# machine now (a sanitizer build under load starts more slowly).
write_store <<STORE
[Options]
hour="$(hour_away)"
STORE
started=$(now_ms)
start_solvane
UP_LIMIT=$(($(now_ms) - started + 2000))
[ "$UP_LIMIT" -ge 3000 ] || UP_LIMIT=3000
stop_solvane

wait_for_end() {
    wait_for 15 solvane_ended || fail "solvane did not end after the launch"
    wait "$SOLVANE_PID" || fail "solvane exited with status $?"
}

start_case "skindir=\"$SHARE/skin\""
wait_for 15 test -s "$WORK/recorded" || fail "nothing was launched with the skin folder hanging"
wait_for_end
cat "$WORK/recorded"
[ "$(grep -c "does not answer; the built-in pictures are shown" "$WORK/solvane.log")" -eq 1 ] \
    || fail "the skin folder that does not answer was not reported once"

start_case "dir=\"$SHARE/work\""
wait_for_end
grep -qxF "Solvane: \"$BIN/launchrecorder\" in \"$SHARE/work\": its file system does not answer yet; the program starts once it does" \
    "$WORK/solvane.log" || fail "the working directory that does not answer was not reported"
[ "$(($(now_ms) - T_REAL * 1000))" -lt 6000 ] || fail "solvane waited on the working directory"
# The program waits in its chdir; it starts once the folder answers.
[ ! -s "$WORK/recorded" ] || fail "the program started before its working directory answered"
kill -USR1 "$HANGFS_PID"
wait_for 10 test -s "$WORK/recorded" || fail "the program did not start once its working directory answered"
cat "$WORK/recorded"
grep -qxF "cwd:$SHARE/work" "$WORK/recorded" || fail "wrong working directory"
cat "$WORK/solvane.log"
echo "PASS"
