#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A folder on a file system that stops answering (a dead network share; here hangfs, a
# small FUSE file system of the tests that never answers a lookup until told to). As the
# skin directory: the window is shown at most the second the skin is waited for later
# than at a start without it, with the built-in pictures and one report, and the launch
# fires at the start minute. As the launch's working directory: the window is shown no
# later than at a start without it, Solvane launches and ends without waiting, and the
# program starts in that directory once it answers. Solvane's clock is put 6 s before a
# start minute with libfaketime.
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

# Whether solvane has made its clock window, which it does as it shows it: the start's own
# part. The window manager maps it after that, at once, or under load now and then only
# at the next poke (see poke_window_manager), which no hanging folder has to do with.
window_made() { xdotool search --all --pid "$SOLVANE_PID" --name '^Solvane$' >/dev/null 2>&1; }

# Waits for the window of a solvane just started, at $1 (ms), to be made and then up; sets
# MADE, how long it took to be made, in ms.
wait_for_window() {
    wait_for 30 window_made || fail "no window was made; solvane $(solvane_state)"
    MADE=$(($(now_ms) - $1))
    wait_for 30 own_solvane_windows >/dev/null || fail "the window did not come up; solvane $(solvane_state)"
}

# Starts solvane as the cases do (the same clock put ahead, the same store but for the
# folder; its start minute half an hour away) and ends it once its window is up.
plain_start() {
    local started
    started=$(now_ms)
    start_solvane_before_minute 1800 <<STORE
file="$BIN/launchrecorder"
STORE
    wait_for_window "$started"
    stop_solvane
}
plain_start

# How long a start without a hanging folder takes now to make its window (PLAIN_MS): the
# middle one of three, right before the case, so under the same load. A sanitizer build
# or a busy machine starts more slowly, and under load one start in a few takes a second
# longer than those beside it.
measure_plain_start() {
    local times=()
    for _ in 1 2 3; do
        plain_start
        times+=("$MADE")
    done
    PLAIN_MS=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
}

# $1: further lines of [Options]; $2: how long the start may wait for the folder, in ms.
# Starts solvane 6 s before a start minute of its clock and checks that it makes its
# window no more than that and a second of leeway later than a plain start beside it (one
# held 2 s longer fails), and that the window comes up; sets T_REAL. A start that misses
# is tried once more: one that a passing burst of load held up (a second and more, one
# start in some tens on two busy cores) is not held again, one held by the folder is.
start_case() {
    local attempt limit started
    for attempt in 1 2; do
        measure_plain_start
        limit=$((PLAIN_MS + $2 + 1000))
        rm -f "$WORK/recorded"
        : >"$WORK/solvane.log"
        started=$(now_ms)
        start_solvane_before_minute 6 <<STORE
file="$BIN/launchrecorder"
$1
STORE
        wait_for_window "$started"
        echo "window made after $MADE ms (by a plain start: $PLAIN_MS ms), up after $(($(now_ms) - started)) ms"
        [ "$MADE" -ge "$limit" ] || return 0
        [ "$attempt" -eq 1 ] || fail "the window took $MADE ms to be made (limit $limit ms), at both starts"
        echo "the window took $MADE ms to be made (limit $limit ms); once more"
        stop_solvane
    done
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
