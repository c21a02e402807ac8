#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A program on a share that answers late (hangfs, showing a folder that holds the launch
# recorder once it answers), released 2, 10 and 30 s after the start minute: Solvane ends
# at once at the start minute, with status 0, its window gone and one line on standard
# error that the program starts once its file system answers; while the share keeps
# silent, a new start on the same store runs its own clock; once the share answers, the
# program starts, once. A bare program name with a hanging folder first in PATH starts
# from the later folder once the hanging one answers. A file that turns out missing once
# its share answers is told then: the line on standard error and the notification, in
# the user's language (German).
# Solvane's clock is put 6 s before a start minute with libfaketime; the shares' delays
# are real.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/notifications.sh"
require_faketime
start_display
start_dunst
export SOLVANE_RECORDER_OUT="$WORK/recorded"
MIRROR="$WORK/mirror"
mkdir -p "$MIRROR/bin"
cp "$BIN/launchrecorder" "$MIRROR/bin/"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

WAITING=": its file system does not answer yet; the program starts once it does"

# Whether the process $1 has ended (a zombie has).
process_ended() { [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

# Mounts a share named $1 that does not answer; sets SHARE and HANGFS_PID.
mount_share() {
    SHARE="$WORK/share-$1"
    start_hangfs "$SHARE" "$MIRROR" </dev/null
}

# Starts solvane before a start minute with the lines on standard input in [Options] (and
# a command before it from the arguments), and checks that at the minute it ends at once,
# with status 0, its window gone, and says that the program starts once its file system
# answers, while its launcher waits for the share; nothing has started. Sets
# LAUNCHER_PID.
start_late() {
    rm -f "$SOLVANE_RECORDER_OUT"
    : >"$WORK/solvane.log"
    start_solvane_before_minute 6 "$@"
    wait_for 10 own_solvane_windows >/dev/null || fail "no window; solvane $(solvane_state)"
    LAUNCHER_PID=$(pgrep -P "$SOLVANE_PID" -x solvane-launch) || fail "solvane has no launcher"
    wait_for 15 solvane_ended || fail "solvane did not end after the start minute"
    local late=$(($(now_ms) - T_REAL * 1000))
    wait "$SOLVANE_PID" || fail "solvane exited with status $?"
    echo "solvane ended $late ms after the start minute"
    [ "$late" -lt 5000 ] || fail "solvane took $late ms to end"
    [ "$(log_count "$WAITING")" -eq 1 ] || fail "solvane did not say once that the program starts later"
    wait_for 10 no_solvane_window || fail "solvane's window stayed while its launcher waits: $(window_names)"
    process_ended "$LAUNCHER_PID" && fail "the launcher did not wait for the share"
    ! launch_recorded || fail "the program started before its file system answered"
}

# Has the share answer $1 s after the start minute, and not before solvane has ended.
release_after() {
    local wait_ms=$(((T_REAL + $1) * 1000 - $(now_ms)))
    # The share's delay, a point on the clock; what is checked is that nothing starts meanwhile.
    [ "$wait_ms" -le 0 ] || sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
    ! launch_recorded || fail "the program started before its file system answered"
    kill -USR1 "$HANGFS_PID"
    echo "the share answered $(($(now_ms) - T_REAL * 1000)) ms after the start minute"
}

# Checks that the program $1 has started once and its launcher has ended.
started_once() {
    wait_for 15 launched_program_ended || fail "the program did not start once its file system answered"
    wait_for 10 process_ended "$LAUNCHER_PID" || fail "the launcher did not end after its launch"
    cat "$WORK/recorded"
    [ "$(grep -c '^argv0:' "$WORK/recorded")" -eq 1 ] || fail "the program started more than once"
    grep -qxF "argv0:\"$1\"" "$WORK/recorded" || fail "another program than $1 started"
}

for delay in 2 10 30; do
    echo "--- the program's share answers after $delay s"
    mount_share "$delay"
    start_late <<STORE
file="$SHARE/bin/launchrecorder"
STORE
    if [ "$delay" -eq 30 ]; then
        # Meanwhile nothing of the ended Solvane holds the store's instance lock.
        write_store <<STORE
[Options]
hour="$(hour_away)"
STORE
        start_solvane
        ! log_says "another Solvane runs" || fail "a new start found the store taken"
        stop_solvane
    fi
    release_after "$delay"
    started_once "$SHARE/bin/launchrecorder"
done

echo "--- a bare name, with a hanging folder first in PATH"
mount_share path
start_late env PATH="$SHARE/tools:$BIN:$PATH" <<STORE
file="launchrecorder"
STORE
release_after 2
started_once "$BIN/launchrecorder"

echo "--- a program that turns out missing once its share answers, in German"
# The launcher tells it in the user's language; standard error stays English.
mount_share missing
start_late env -u LC_MESSAGES LANG=de_DE.UTF-8 <<STORE
file="$SHARE/bin/no such program"
params="a b"
STORE
release_after 2
reason="cannot open \"$SHARE/bin/no such program\": no such file"
wait_for 15 log_says "Solvane: $reason" || fail "the failure was not told on standard error"
wait_for 10 process_ended "$LAUNCHER_PID" || fail "the launcher did not end after its failure"
[ "$(log_count "$reason")" -eq 1 ] || fail "the failure was told more than once"
wait_for 10 notifications_displayed 1 || fail "dunst shows $(displayed_notifications) notifications"
dunstctl close-all
wait_for 10 notifications_in_history 1 || fail "history: $(notification_history)"
shown="„$SHARE/bin/no such program“ lässt sich nicht öffnen: die Datei gibt es nicht"
expected="$(printf 'Solvane konnte das Programm nicht starten\t%s' "$SHARE/bin/no such program \"a b\"\\n$shown")"
[ "$(notification_history)" = "$expected" ] || fail "the notification was: $(notification_history)"
! launch_recorded || fail "something was started"
cat "$WORK/solvane.log"
echo "PASS"
