#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers
# The real binary as a screen reader and a keyboard-only user meet it: through AT-SPI on
# a private session bus every control is found by its name and role; with the keyboard
# alone the clock window opens the Options dialog, Tab visits each page's controls in
# their order, Enter on the page tree chooses a page, a typed start time is stored by
# Alt+F4. Each step waits for the focus that AT-SPI reports.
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
key_to Return tree Pages
wait_for 10 bash -c "xdotool search --onlyvisible --name '^Options\$' >/dev/null 2>&1" \
    || fail "Enter on the start time showed no Options dialog: $(window_names)"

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
stop_solvane
echo "every control named; the dialog walked and closed with the keyboard alone"
