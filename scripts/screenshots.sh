#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Makes the README's screenshots under a private Xvfb with openbox: the clock window and
# the Options dialog, with a sample start time and program. Writes docs/screenshots/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
BUILD="${SOLVANE_BUILD_DIR:-$ROOT/build}"
build_solvane "$BUILD" solvane skins
OUT="$ROOT/docs/screenshots"
mkdir -p "$OUT"

export SOLVANE_BIN_DIR="$BUILD/bin"
. "$ROOT/tests/e2e/lib.sh"
require xdotool import convert
start_display

# A start time that is not now, so that nothing is launched while the pictures are made.
hour=7
[ "$(date +%-H)" -ne 7 ] || hour=19
write_store <<STORE
[Options]
hour="$hour"
min="30"
file="/usr/bin/gedit"
params="notes.txt"
dir="$HOME"
[MainForm]
top="40"
left="40"
[OptionsForm]
top="40"
left="240"
STORE

# A window with the window manager's frame, when it has one.
framed_shot() {
    import -frame -window "$1" "$2" 2>/dev/null || import -window "$1" "$2"
}

start_solvane
# Once the clock has ticked on the screen, the window is placed and fully drawn.
wait_for 10 clock_window_at 40,40 || fail "the clock window is not at 40,40"
wait_for 10 clock_field_drawn "$TIME_FIELD" "$WORK/first.png" || fail "the clock window shows no time"
wait_for_window_change "$SOLVANE_WINDOW" "$TIME_FIELD" 10 || fail "the clock did not tick"
framed_shot "$SOLVANE_WINDOW" "$OUT/clock-window.png"

xdotool mousemove --window "$SOLVANE_WINDOW" 88 90 click 1
dialog=$(wait_for_dialog Options)
# The dialog is drawn once its first page shows its text and white edits.
page_drawn() { window_shot "$dialog" "$WORK/dialog.png" && region_has_colours "$WORK/dialog.png" 305x276+200+14 black white; }
wait_for 10 page_drawn || fail "the Options dialog's first page is not drawn"
framed_shot "$dialog" "$OUT/options.png"
stop_solvane
echo "Wrote $OUT/clock-window.png and $OUT/options.png"
