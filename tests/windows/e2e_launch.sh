#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# End to end under Wine on an X display (scripts/windows.sh test starts Xvfb): the
# installer installs Solvane; on a fresh store a close of the Options dialog writes its
# keys; with the start time of the current minute in the registry, the installed
# solvane.exe launches the recorder in its working directory with its one argument and
# ends, and the registry key is as it was; the uninstaller removes what it installed.
set -euo pipefail
BUILD="${SOLVANE_WINDOWS_BUILD:?the Windows build directory}"
SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
: "${DISPLAY:?an X display}"
# fail, wait_for and cleanup on exit.
. "$SOURCE/scripts/x11-lib.sh"
WINE=/usr/lib/wine/wine64
export WINEPREFIX="$BUILD/wine-e2e" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
DRIVE_C="$WINEPREFIX/drive_c"
SETUP="$(ls "$BUILD"/solvane-*-windows-x64-setup.exe)"

# What a failure while Solvane runs leaves to look at: the windows shown, Wine's processes,
# where each of their threads waits (winedbg's "bt all" takes every process, Solvane's
# among them: a wait of Solvane's may be on another), and what Solvane printed.
diagnose() {
    local wpid
    if [ -z "${SOLVANE_PID:-}" ] || ! kill -0 "$SOLVANE_PID" 2>/dev/null; then
        return 0
    fi
    echo "--- the windows shown:"
    xdotool search --onlyvisible --name . getwindowname %@ 2>&1 || true
    echo "--- Wine's processes:"
    "$WINE" winedbg --command "info proc" </dev/null 2>&1 | tee "$BUILD/e2e-processes.txt" || true
    wpid="$(sed -n "s/^[ =]*\([0-9a-f]*\) .*'solvane.exe'.*/\1/p" "$BUILD/e2e-processes.txt" | head -n 1)"
    if [ -n "$wpid" ]; then
        echo "--- the threads of Wine's processes:"
        printf 'bt all\ndetach\nquit\n' | timeout 60 "$WINE" winedbg "0x$wpid" 2>&1 || true
    fi
    echo "--- Solvane's output:"
    cat "$BUILD/e2e-solvane.log" 2>&1 || true
}
ON_FAIL=diagnose
# A command that ends the script through set -e says on which line it was.
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" exited with status $?" >&2' ERR

reg() {
    "$WINE" reg "$@" </dev/null 2>/dev/null | tr -d '\r'
}

SOLVANE_PID=
# Before cleanup ends the work directory: Solvane, if it still runs, and the prefix's server.
stop_wine() {
    if [ -n "$SOLVANE_PID" ]; then
        kill "$SOLVANE_PID" 2>/dev/null || true
    fi
    wineserver -k 2>/dev/null || true
}
ON_CLEANUP=stop_wine

# A fresh prefix, its server kept running and the prefix booted before anything runs.
# (The server of an earlier run ends first: removed under it, it would live on.)
if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
fi
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p
"$WINE" wineboot --init </dev/null >/dev/null 2>&1

# The installer, silent, for all users.
"$WINE" "$SETUP" /S </dev/null >/dev/null 2>&1
INSTALLED="$DRIVE_C/Program Files/Solvane"
LINK="$DRIVE_C/ProgramData/Microsoft/Windows/Start Menu/Programs/Solvane.lnk"
wait_for 30 test -f "$INSTALLED/uninstall.exe" || fail "the installer installed nothing"
SHIPPED="solvane.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll skins/default/header.bmp
    LICENSE.txt README.txt licenses/qt/LGPL-3.0-only.txt translations/qtbase_de.qm translations/qtbase_fr.qm
    translations/qtbase_es.qm"
for file in $SHIPPED; do
    [ -f "$INSTALLED/$file" ] || fail "not installed: $file"
done
[ -f "$LINK" ] || fail "no Start-menu entry"
# The zip has what the installer installs, Solvane's licence and the pointer to its source.
ZIP="$(ls "$BUILD"/solvane-*-windows-x64.zip)"
python3 - "$ZIP" $SHIPPED <<'PYTHON' || fail "the zip lacks what the installer installs"
import sys, zipfile
names = {n.split("/", 1)[1] for n in zipfile.ZipFile(sys.argv[1]).namelist()}
missing = [f for f in sys.argv[2:] if f not in names]
print("not in the zip:", *missing) if missing else None
sys.exit(1 if missing else 0)
PYTHON
grep -q 'GNU GENERAL PUBLIC LICENSE' "$INSTALLED/LICENSE.txt" || fail "LICENSE.txt is no GPL"
grep -q "$(sed -n 's/^Source: *//p' "$SOURCE/debian/copyright")" "$INSTALLED/README.txt" \
    || fail "README.txt does not say where the source is: $(cat "$INSTALLED/README.txt")"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Solvane'
reg query "$uninstall_key" | grep -q 'DisplayVersion' || fail "no entry in the installed programs"
reg query "$uninstall_key" | grep -q '    Publisher    REG_SZ    The Solvane developers$' \
    || fail "no publisher: $(reg query "$uninstall_key")"
# The size in KB that Installed apps shows, within a tenth of what is there.
estimated=$(($(reg query "$uninstall_key" /v EstimatedSize | sed -n 's/.*REG_DWORD *//p')))
installed_kb=$(du -sk "$INSTALLED" | cut -f1)
[ $((estimated * 10)) -ge $((installed_kb * 9)) ] && [ $((estimated * 10)) -le $((installed_kb * 11)) ] \
    || fail "EstimatedSize $estimated KB for $installed_kb KB installed"
# The program's version resource names its copyright and licence.
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(0 if all(t.encode("utf-16-le") in d
    for t in ("LegalCopyright", "The Solvane developers. GPL-3.0-or-later")) else 1)' "$INSTALLED/solvane.exe" \
    || fail "no LegalCopyright in solvane.exe"
# Its icon: the SVG's renderings with their transparency (32 bits), up to 256 pixels.
# (icotool reads the PNG picture of 256 pixels from a file only.)
wrestool -x --type=14 --output="$BUILD/e2e-icon.ico" "$INSTALLED/solvane.exe"
icons="$(icotool -l "$BUILD/e2e-icon.ico" | tr '\n' ' ')"
for size in 16 24 32 48 256; do
    grep -q -- "--width=$size --height=$size --bit-depth=32" <<<"$icons" || fail "no $size-pixel icon: $icons"
done
echo "package: licence, source, Qt's translations, publisher, $estimated KB, copyright, icon sizes"

key='HKCU\quorvel.ini'
# A fresh store: the first close of the Options dialog writes its keys and nothing else.
"$WINE" 'C:\Program Files\Solvane\solvane.exe' </dev/null >"$BUILD/e2e-solvane.log" 2>&1 &
SOLVANE_PID=$!
clock_window() {
    xdotool search --onlyvisible --name '^Solvane$' 2>/dev/null | head -n 1
}
has_clock_window() {
    [ -n "$(clock_window)" ]
}
wait_for 60 has_clock_window || fail "no clock window"
window="$(clock_window)"
options_window() {
    xdotool search --onlyvisible --name '^Options$' 2>/dev/null | head -n 1
}
has_options_window() {
    [ -n "$(options_window)" ]
}
# Clicks at a point of a window in screen coordinates: Wine's windows take XTEST's clicks
# at the pointer's place, not those aimed at a window.
click_in() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
# The start-time field.
click_in "$window" 88 90
wait_for 30 has_options_window || fail "no Options dialog"
dialog="$(options_window)"
stored() {
    reg query "$key\\Options" /v skindir | grep -q skindir
}
# Its Ok button (Button1, 65 x 25 at 16, 296), as a user closes it; clicked again while
# the dialog is there and nothing is stored, since Wine maps the window before Qt draws
# it and takes input.
close_dialog() {
    local dialog
    dialog="$(options_window)"
    if [ -n "$dialog" ]; then
        click_in "$dialog" 48 308
        sleep 0.5
    fi
    stored
}
wait_for 60 close_dialog || fail "the close stored nothing: $(reg query "$key" /s)"
no_options_window() {
    [ -z "$(options_window)" ]
}
wait_for 30 no_options_window || fail "the Options dialog stayed open"
# Wine's registry lists a key's values sorted by name, where Windows keeps the order
# they were written in: the names are compared as a set here.
names() {
    reg query "$key\\$1" | sed -n 's/^    \([^ ]*\)    REG_SZ .*/\1/p' | sort -f | tr '\n' ' '
}
[ "$(names Optionsform)" = "Left Top " ] || fail "Optionsform holds: $(names Optionsform)"
[ "$(names Options)" = "BackColor dir file hour min params skindir TextColor " ] \
    || fail "Options holds: $(names Options)"
reg query "$key\\Options" | grep -q '    dir    REG_SZ    C:\\$' || fail "dir: $(reg query "$key\\Options")"
reg query "$key\\Options" | grep -q '    skindir    REG_SZ    C:\\Program Files\\Solvane\\skins\\default$' \
    || fail "skindir: $(reg query "$key\\Options")"
reg query "$key" | grep -qi 'mainform' && fail "a Mainform section without a click on the close picture"
# The close picture (Image3) ends Solvane.
click_in "$window" 162 10
solvane_ended() {
    ! kill -0 "$SOLVANE_PID" 2>/dev/null
}
wait_for 60 solvane_ended || fail "the close picture did not end Solvane"
SOLVANE_PID=
reg query "$key\\Mainform" | grep -q '    Left    REG_SZ    0$' || fail "the close stored no position"
echo "options: the close wrote $(names Options)with the directories in the Windows form"


# The recorder, and a working directory with a blank in its name.
mkdir -p "$DRIVE_C/e2e/bin" "$DRIVE_C/e2e/work dir"
cp "$BUILD/bin/recorder.exe" "$DRIVE_C/e2e/bin/"
RECORD="$DRIVE_C/e2e/bin/record.txt"

# The start time is the current minute when enough of it is left for Solvane to start
# and tick in it; otherwise the next one, which then is waited for.
now=$(date +%s)
left=$((60 - now % 60))
start=$now
[ $left -lt 25 ] && start=$((now + left))
hour=$((10#$(date -d "@$start" +%H)))
minute=$((10#$(date -d "@$start" +%M)))
reg add "$key\\Options" /v hour /d "$hour" /f >/dev/null
reg add "$key\\Options" /v min /d "$minute" /f >/dev/null
reg add "$key\\Options" /v file /d 'C:\e2e\bin\recorder.exe' /f >/dev/null
reg add "$key\\Options" /v params /d 'a b' /f >/dev/null
reg add "$key\\Options" /v dir /d 'C:\e2e\work dir' /f >/dev/null
reg add "$key\\Mainform" /v Left /d 40 /f >/dev/null
reg add "$key\\Mainform" /v Top /d 30 /f >/dev/null
before="$(reg query "$key" /s)"

"$WINE" 'C:\Program Files\Solvane\solvane.exe' </dev/null >"$BUILD/e2e-solvane.log" 2>&1 &
SOLVANE_PID=$!
wait_for 90 test -f "$RECORD" || fail "nothing launched by $hour:$minute ($(date +%T)); $(cat "$BUILD/e2e-solvane.log")"
expected=$'dir=C:\\e2e\\work dir\narg=a b'
[ "$(cat "$RECORD")" = "$expected" ] || fail "the recorder got: $(cat "$RECORD")"
wait_for 60 solvane_ended || fail "Solvane did not end after the launch"
SOLVANE_PID=
after="$(reg query "$key" /s)"
[ "$after" = "$before" ] || fail "the registry key changed: $before // $after"
echo "launch: the recorder ran in its directory with one argument; the key is unchanged"


# The uninstaller (it runs from a copy of itself, so the state is waited for).
# What it leaves is the check; its status is only told (it hands over to a copy of
# itself). A whole run once ended here without a word, under set -e.
uninstall_status=0
"$WINE" "$INSTALLED/uninstall.exe" /S </dev/null >/dev/null 2>&1 || uninstall_status=$?
[ "$uninstall_status" -eq 0 ] || echo "the uninstaller exited with status $uninstall_status"
wait_for 30 bash -c "[ ! -e \"$INSTALLED\" ] && [ ! -e \"$LINK\" ]" || fail "the uninstaller left: $(ls -R "$INSTALLED" 2>&1)"
reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Solvane' | grep -q DisplayName \
    && fail "the uninstaller left its entry"
echo "uninstall: nothing left"
