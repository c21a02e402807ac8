#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A folder on a file system that stops answering (a dead network share; here hangfs, a
# small FUSE file system of the tests that never answers a lookup until told to). As the
# skin directory: the window is up at most the second the skin is waited for later than
# at a start without it, with the built-in pictures and one report, and the launch fires
# at the start minute. As the launch's working directory: the window is up no later than
# at a start without it, Solvane launches and ends without waiting, and the program
# starts in that directory once it answers. Solvane's clock is put 6 s before a start
# minute with libfaketime.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

require_faketime
SHARE="$WORK/share"
start_hangfs "$SHARE"
start_display
export SOLVANE_RECORDER_OUT="$WORK/recorded"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Font caches of the check's own, in front of the system's: a process that puts the times
# of files ahead with the clock (libfaketime by default) leaves the caches it builds stale
# for every other, and a start that builds them anew takes half a second longer, seconds
# under load. The first start below builds those that are stale.
cat >"$WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$WORK/fontconfig</cachedir>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
</fontconfig>
CONF
export FONTCONFIG_FILE="$WORK/fonts.conf"

# Starts solvane as the cases do (the same clock put ahead, the same store but for the
# folder; its start minute half an hour away) and ends it once its window is up; sets UP,
# how long that took in ms.
plain_start() {
    local started
    started=$(now_ms)
    start_solvane_before_minute 1800 <<STORE
file="$BIN/launchrecorder"
STORE
    wait_for 30 own_solvane_windows >/dev/null || fail "no window at a plain start; solvane $(solvane_state)"
    UP=$(($(now_ms) - started))
    stop_solvane
}
plain_start

# How long a start without a hanging folder takes now (PLAIN_MS): the slowest of two,
# right before the case, so under the same load. A sanitizer build or a busy machine
# starts more slowly.
measure_plain_start() {
    PLAIN_MS=0
    for _ in 1 2; do
        plain_start
        [ "$UP" -le "$PLAIN_MS" ] || PLAIN_MS=$UP
    done
}

# $1: further lines of [Options]; $2: how long the start may wait for the folder, in ms.
# Starts solvane 6 s before a start minute of its clock and checks that its window is up
# no more than that and a second of leeway later than at a plain start beside it (one
# held 2 s longer fails); sets T_REAL.
start_case() {
    local limit started up
    measure_plain_start
    limit=$((PLAIN_MS + $2 + 1000))
    rm -f "$WORK/recorded"
    : >"$WORK/solvane.log"
    started=$(now_ms)
    start_solvane_before_minute 6 <<STORE
file="$BIN/launchrecorder"
$1
STORE
    wait_for 10 own_solvane_windows >/dev/null || fail "no window; solvane $(solvane_state)"
    up=$(($(now_ms) - started))
    echo "window up after $up ms (a plain start: $PLAIN_MS ms)"
    [ "$up" -lt "$limit" ] || fail "the window took $up ms to come up (limit $limit ms)"
}

wait_for_end() {
    wait_for 15 solvane_ended || fail "solvane did not end after the launch"
    wait "$SOLVANE_PID" || fail "solvane exited with status $?"
}

# The skin is waited for a second (SkinAnswerMsecs), on the way to the built-in pictures.
start_case "skindir=\"$SHARE/skin\"" 1000
wait_for 15 test -s "$WORK/recorded" || fail "nothing was launched with the skin folder hanging"
wait_for_end
cat "$WORK/recorded"
[ "$(grep -c "does not answer; the built-in pictures are shown" "$WORK/solvane.log")" -eq 1 ] \
    || fail "the skin folder that does not answer was not reported once"

start_case "dir=\"$SHARE/work\"" 0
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
