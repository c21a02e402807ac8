#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers
# The real binary as a screen reader and a keyboard-only user meet it: through AT-SPI on
# a private session bus every control is found by its name and role; with the keyboard
# alone the clock window shows its focus frame after Tab (a click hides it) and opens the
# Options dialog, Tab visits each page's controls in
# their order, Enter on the page tree chooses a page, a typed start time is stored by
# Alt+F4. Each step waits for the focus that AT-SPI reports. The windows' roles, every
# control's name and action are read as a table; a page tree node's action shows its
# page; a closed dialog reports nothing as showing.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
start_accessibility_bus

probe() { atspi_probe "$@"; }
controls_include() { probe controls >"$WORK/controls" && grep -q "^$1"$'\t'"$2"$'\t' "$WORK/controls"; }
focus_is() { [ "$(probe focused)" = "$1"$'\t'"$2" ]; }
# Presses a key, then waits for the focus to reach a control ($2 role, $3 name).
key_to() {
    xdotool key "$1"
    wait_for 10 focus_is "$2" "$3" || fail "after $1 the focus is on '$(probe focused)', not '$2 $3'"
}

hour=$(hour_away)
write_store <<STORE
[Options]
hour="$hour"
min="5"
[MainForm]
top="100"
left="100"
[OptionsForm]
top="150"
left="320"
STORE
start_solvane
wait_for 20 controls_include "push button" "Start time" \
    || fail "Solvane is not on the accessibility bus: $(probe controls 2>&1 | head -n 5)"

# The clock window: its fields by name, their captions as descriptions, the pictures as buttons.
for control in "label:Time" "push button:Start time" "push button:Program" "push button:Hide to tray" \
    "push button:Close"; do
    controls_include "${control%%:*}" "${control#*:}" || fail "no ${control%%:*} '${control#*:}': $(cat "$WORK/controls")"
done
grep -q $'^push button\tStart time\t'"$(printf %02d "$hour")"':05$' "$WORK/controls" \
    || fail "the start time's description is not the start time: $(grep 'Start time' "$WORK/controls")"
# The time field is empty until the first tick.
time_described() { controls_include label Time && grep -qE $'^label\tTime\t[0-9]{2}.[0-9]{2}.[0-9]{2}$' "$WORK/controls"; }
wait_for 10 time_described || fail "the time's description is not a time: $(grep 'Time' "$WORK/controls")"

# Keyboard only: the activated clock window has its focus on the start time; Enter opens
# the dialog with the focus on its page tree.
xdotool windowactivate --sync "$SOLVANE_WINDOW"
wait_for 10 focus_is "push button" "Start time" || fail "the clock window's focus is on '$(probe focused)'"
# The focus shows once the keyboard is used: Tab frames the program line; a click (on the
# time field, which does nothing) takes the frame away, and the line looks as before.
PROG_FIELD="161x15+7+120"
window_shot "$SOLVANE_WINDOW" "$WORK/unframed.png" || fail "no picture of the clock window"
key_to Tab "push button" Program
wait_for 10 window_region_changed "$SOLVANE_WINDOW" "$PROG_FIELD" "$WORK/framed.png" "$WORK/unframed.png" \
    || fail "Tab to the program line showed no focus frame"
xdotool mousemove --window "$SOLVANE_WINDOW" 88 50 click 1
frame_gone() { window_shot "$SOLVANE_WINDOW" "$WORK/clicked.png" && ! region_differs "$WORK/unframed.png" "$WORK/clicked.png" "$PROG_FIELD"; }
wait_for 10 frame_gone || fail "the focus frame stayed after a click"
key_to shift+Tab "push button" "Start time"
key_to Return tree Pages
wait_for 10 bash -c "xdotool search --onlyvisible --name '^Options\$' >/dev/null 2>&1" \
    || fail "Enter on the start time showed no Options dialog: $(window_names)"

# Every object of the open windows: the windows' roles, no control without a name, the
# pictures of the skin left out as decoration, and these controls with their actions.
# (Read whole, then searched: a search that stops early would break the probe's output.)
options_read() { probe objects >"$WORK/objects" && grep -q $'^Options\tdialog\tpush button\tOk\t' "$WORK/objects"; }
wait_for 10 options_read || fail "the Options dialog is not read: $(grep -v 'list item' "$WORK/objects" | head -n 20)"
cut -f 1,2 "$WORK/objects" | sort -u >"$WORK/windows"
[ "$(cat "$WORK/windows")" = $'Options\tdialog\nSolvane\tframe' ] || fail "the windows are read as: $(cat "$WORK/windows")"
unnamed=$(awk -F '\t' '$4 == "" && $3 ~ /^(push button|text|combo box|list|tree|link|image|check box|radio button|spin button|label)$/' "$WORK/objects")
[ -z "$unnamed" ] || fail "controls without a name: $unnamed"
while IFS=: read -r window role name actions; do
    grep -q "^$window"$'\t'"[a-z]*"$'\t'"$role"$'\t'"$name"$'\t'"$actions"$'\t' "$WORK/objects" \
        || fail "no $role '$name' with the actions '$actions' in $window: $(grep -F "$name" "$WORK/objects")"
done <<'TABLE'
Solvane:push button:Start time:Press,SetFocus
Solvane:push button:Program:Press,SetFocus
Solvane:push button:Hide to tray:Press,SetFocus
Solvane:push button:Close:Press,SetFocus
Solvane:label:Time:
Options:push button:Start hour up:Press
Options:push button:Start hour down:Press
Options:push button:Start minute up:Press
Options:push button:Start minute down:Press
Options:text:Text colour:SetFocus
Options:text:Background colour:SetFocus
Options:table cell:Program:Toggle
Options:link:Solvane team:Press,SetFocus
Options:image:Solvane:
TABLE
! grep -q $'^Solvane\t[a-z]*\timage\t' "$WORK/objects" || fail "the skin's pictures are read: $(grep image "$WORK/objects")"
# A node's action shows its page, as Enter does; back to the first page by the first node's.
page_showing() { probe objects >"$WORK/page" && grep -q $'^Options\tdialog\t'"$1"$'\t'"$2"$'\t.*\tshowing$' "$WORK/page"; }
probe act "table cell" Program Toggle || fail "the Program node has no Toggle action"
wait_for 10 page_showing text File || fail "the Program node's action did not show its page"
probe act "table cell" "General & Time" Toggle
wait_for 10 page_showing text "Start hour" || fail "the first node's action did not show its page"

# Tab goes through the first page and comes back to the tree.
for stop in "push button:Ok" "text:Start minute" "text:Start hour" "combo box:Text colour" \
    "combo box:Background colour" "list:Skin directory" "combo box:Drive" "tree:Pages"; do
    key_to Tab "${stop%%:*}" "${stop#*:}"
done
# Down selects the "Program" node, Enter shows its page, and Tab goes through it.
xdotool key Down Return
for stop in "push button:Ok" "list:Program directory" "list:Program file list" "combo box:Drive" \
    "text:File" "text:Parameters" "combo box:File type" "tree:Pages"; do
    key_to Tab "${stop%%:*}" "${stop#*:}"
done
for control in "list:Program directory" "list:Program file list" "text:File" "text:Parameters" \
    "combo box:File type" "combo box:Text colour" "text:Start hour"; do
    controls_include "${control%%:*}" "${control#*:}" || fail "no ${control%%:*} '${control#*:}'"
done

# Back to the first page; a start time typed and Alt+F4.
xdotool key Up Return
key_to Tab "push button" Ok
key_to Tab text "Start minute"
xdotool key ctrl+a type 42
key_to Tab text "Start hour"
newhour=$(( (hour + 1) % 24 ))
xdotool key ctrl+a type "$newhour"
xdotool key alt+F4
stored() { grep -qx "hour=\"$newhour\"" "$XDG_CONFIG_HOME/quorvel.ini" && grep -qx 'min="42"' "$XDG_CONFIG_HOME/quorvel.ini"; }
wait_for 10 stored || fail "the store does not hold the typed start time: $(cat "$XDG_CONFIG_HOME/quorvel.ini")"
wait_for 10 controls_include "push button" "Start time" && grep -q $'^push button\tStart time\t'"$(printf %02d "$newhour")"':42$' "$WORK/controls" \
    || fail "the clock window does not show the typed start time: $(grep 'Start time' "$WORK/controls")"
# The closed dialog: nothing of it shows.
dialog_closed() { probe objects >"$WORK/objects" && ! grep -q $'^Options\t.*\tshowing$' "$WORK/objects"; }
wait_for 10 dialog_closed || fail "the closed dialog reports as showing: $(grep $'^Options\t.*showing$' "$WORK/objects" | head)"
stop_solvane
echo "every control named; the dialog walked and closed with the keyboard alone"
