#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Footprint under Xvfb, Solvane beside `xclock -digital -update 1` and a minimal Qt 6
# widget program (bench/minimalqt.cpp), idle and setting its label to the time once a
# second (with QT_XCB_NO_MITSHM=1, as Solvane), all in one run:
#   start-up to the first mapped window (STARTS starts of each, one at a time);
#   RSS and PSS 5 s after start, then processor time and wake-ups a second over
#   IDLE seconds of idle ticking, the three running side by side.
# Solvane also runs with a stored program directory of 10 000 files and with one of
# 100 000 sub-folders, for the folder-size rows, and with a start time six hours away,
# which its launch watch sleeps through (the others' start time is no time of day); RSS
# at rest and start-up are also given against the minimal Qt 6 widget.
#   bench/footprint.sh [IDLE] [STARTS]     (default 60 10)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
IDLE="${1:-60}"
STARTS="${2:-10}"
bench_build
bench_display
export XDG_CONFIG_HOME
XDG_CONFIG_HOME="$(idle_config)"

# An idle store whose program directory is the given folder; prints its directory.
folder_config() {
    local dir
    dir="$(idle_config)"
    printf 'dir="%s"\n' "$1" >>"$dir/quorvel.ini"
    echo "$dir"
}
echo "making a folder of 10 000 files and one of 100 000 sub-folders" >&2
/usr/bin/python3 - "$WORK/files" "$WORK/folders" <<'PY'
import os, sys
os.mkdir(sys.argv[1])
for i in range(10000):
    open(os.path.join(sys.argv[1], f"file{i:05}.txt"), "w").close()
os.mkdir(sys.argv[2])
for i in range(100000):
    os.mkdir(os.path.join(sys.argv[2], f"folder{i:06}"))
PY
files_config="$(folder_config "$WORK/files")"
folders_config="$(folder_config "$WORK/folders")"
away_config="$(mktemp -d "$WORK/config.XXXX")"
printf '[Options]\nhour="%s"\nmin="30"\n' "$((($(date +%-H) + 6) % 24))" >"$away_config/quorvel.ini"

start_to_map() {
    local name="$1"
    shift
    local i out
    for i in $(seq "$STARTS"); do
        out=$("$BUILD/bin/xwatch" map "$@")
        echo "$out" | head -n 1 >>"$WORK/$name.map"
        kill "$(echo "$out" | tail -n 1)" 2>/dev/null || true
        sleep 0.3
    done
}
echo "starting each program $STARTS times" >&2
start_to_map xclock xclock -digital -update 1
start_to_map solvane "$BUILD/bin/solvane"
XDG_CONFIG_HOME="$files_config" start_to_map solvane-files "$BUILD/bin/solvane"
XDG_CONFIG_HOME="$folders_config" start_to_map solvane-folders "$BUILD/bin/solvane"
start_to_map minimalqt "$BUILD/bin/minimalqt"

xclock -digital -update 1 -geometry +300+0 &
xclock_pid=$!
"$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
solvane_pid=$!
XDG_CONFIG_HOME="$files_config" "$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
files_pid=$!
XDG_CONFIG_HOME="$folders_config" "$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
folders_pid=$!
XDG_CONFIG_HOME="$away_config" "$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
away_pid=$!
"$BUILD/bin/minimalqt" &
minimal_pid=$!
QT_XCB_NO_MITSHM=1 "$BUILD/bin/minimalqt" --tick &
ticking_pid=$!
PIDS+=("$xclock_pid" "$solvane_pid" "$files_pid" "$folders_pid" "$away_pid" "$minimal_pid" "$ticking_pid")
sleep 5
echo "measuring $IDLE s of idle" >&2

echo
echo "Footprint under Xvfb ($(nproc) cores): memory 5 s after start, then $IDLE s idle"
/usr/bin/python3 "$ROOT/bench/footprint.py" --rss-to="minimal Qt 6 widget" "$IDLE" xclock="$xclock_pid" \
    Solvane="$solvane_pid" "Solvane, 10 000 files"="$files_pid" "Solvane, 100 000 folders"="$folders_pid" \
    "Solvane, start in 6 h"="$away_pid" \
    "minimal Qt 6 widget"="$minimal_pid" "minimal Qt 6, ticking"="$ticking_pid"
echo
echo "Start-up to the first mapped window"
stats ms xclock="$WORK/xclock.map" Solvane="$WORK/solvane.map" "minimal Qt 6 widget"="$WORK/minimalqt.map"
echo
echo "Start-up to the first mapped window, against the minimal Qt 6 widget"
stats ms "minimal Qt 6 widget"="$WORK/minimalqt.map" Solvane="$WORK/solvane.map" \
    "Solvane, 10 000 files"="$WORK/solvane-files.map" "Solvane, 100 000 folders"="$WORK/solvane-folders.map"
