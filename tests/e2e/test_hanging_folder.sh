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

skip_or_fail() {
    # Under CI as root FUSE must work; elsewhere (a container without it) the check skips.
    if [ "${CI:-}" = "true" ] && [ "$(id -u)" -eq 0 ]; then
        fail "$1"
    fi
    echo "SKIP: $1" >&2
    exit 77
}
[ -e /dev/fuse ] || skip_or_fail "/dev/fuse is missing"
[ -x "$BIN/hangfs" ] || skip_or_fail "hangfs was not built (libfuse3-dev is missing)"
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
# In the sanitizer build the preloaded library comes before the sanitizer's runtime.
FAKETIME_ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
[ -r "$FAKETIME_LIB" ] || skip_or_fail "libfaketime is not installed"

SHARE="$WORK/share"
mkdir -p "$SHARE"
"$BIN/hangfs" "$SHARE" 2>"$WORK/hangfs.log" &
HANGFS_PID=$!
# The file system answers all, ends and unmounts before the cleanup removes $WORK.
# One that does not end within 5 s is killed, and its mount taken away.
stop_hangfs() {
    kill -USR1 "$HANGFS_PID" 2>/dev/null || true
    kill "$HANGFS_PID" 2>/dev/null || true
    wait_for 5 bash -c "! kill -0 $HANGFS_PID 2>/dev/null" || kill -KILL "$HANGFS_PID" 2>/dev/null || true
    wait "$HANGFS_PID" 2>/dev/null || true
    umount -l "$SHARE" 2>/dev/null || true
}
trap 'stop_hangfs; cleanup' EXIT
wait_for 10 grep -q mounted "$WORK/hangfs.log" || skip_or_fail "hangfs cannot mount: $(cat "$WORK/hangfs.log")"
start_display
export SOLVANE_RECORDER_OUT="$WORK/recorded"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# $1: further lines of [Options]. Starts solvane 6 s before a start minute of its clock
# and checks that its window is up within 3 s; sets T_REAL.
start_case() {
    rm -f "$WORK/recorded"
    : >"$WORK/solvane.log"
    local offset t_fake
    T_REAL=$(($(date +%s) + 6))
    offset=$(((60 - T_REAL % 60) % 60))
    t_fake=$((T_REAL + offset))
    write_store <<STORE
[Options]
hour="$(date -d "@$t_fake" +%-H)"
min="$(date -d "@$t_fake" +%-M)"
file="$BIN/launchrecorder"
$1
STORE
    local started
    started=$(now_ms)
    LD_PRELOAD="$FAKETIME_LIB" FAKETIME="+${offset}s" ASAN_OPTIONS="$FAKETIME_ASAN_OPTIONS" "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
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
