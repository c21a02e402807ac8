#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Each shipped skin, with the first colours its README suggests: the window shows the
# skin's header and background and the fields in those colours.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool convert import
start_display

declare -A RGB=([Black]="0,0,0" [Maroon]="128,0,0" [Green]="0,128,0" [Olive]="128,128,0" [Navy]="0,0,128"
    [Purple]="128,0,128" [Teal]="0,128,128" [Gray]="128,128,128" [Silver]="192,192,192" [Red]="255,0,0"
    [Lime]="0,255,0" [Yellow]="255,255,0" [Blue]="0,0,255" [Fuchsia]="255,0,255" [Aqua]="0,255,255"
    [White]="255,255,255")
shots="${SOLVANE_SCREENSHOT_DIR:-$WORK}"
hour=$(hour_away)
left=100
top=100
count=0

# Whether a new screenshot $shot shows the skin's header and background and the start-time
# field in the background colour; sets MISMATCH to what differs. The window is painted a
# moment after it is mapped.
skin_drawn() {
    local at wx wy file bx by want got
    screenshot "$shot"
    for at in "5 5 header.bmp 5 5" "20 60 Back.bmp 20 44" "3 130 Back.bmp 3 114"; do
        read -r wx wy file bx by <<<"$at"
        want=$(pixel_at "$skin/$file" "$bx" "$by")
        got=$(pixel_at "$shot" $((left + wx)) $((top + wy)))
        MISMATCH="pixel ($wx,$wy) is $got, $file has $want"
        [ "$got" = "$want" ] || return 1
    done
    # A corner of the start-time field shows its background colour.
    got=$(pixel_at "$shot" $((left + 57)) $((top + 99)))
    MISMATCH="start-time field is $got, not $back"
    [ "$got" = "srgb(${RGB[$back]})" ]
}

for skin in "$BIN"/skins/*/; do
    skin="${skin%/}"
    name=$(basename "$skin")
    line=$(grep -m1 -o 'TextColor=[A-Za-z]* *BackColor=[A-Za-z]*' "$skin/README") || fail "$name: no colours in README"
    text=$(sed 's/TextColor=\([A-Za-z]*\).*/\1/' <<<"$line")
    back=$(sed 's/.*BackColor=\([A-Za-z]*\)/\1/' <<<"$line")
    write_store <<STORE
[Options]
hour="$hour"
skindir="$skin"
TextColor="$text"
BackColor="$back"
[MainForm]
top="$top"
left="$left"
STORE
    start_solvane
    shot="$shots/skin-$name.png"
    wait_for 10 skin_drawn || fail "$name: $MISMATCH"
    stop_solvane
    echo "$name: $text on $back, screenshot $shot"
    count=$((count + 1))
done
[ "$count" -ge 3 ] || fail "only $count skins shipped"
echo "PASS"
