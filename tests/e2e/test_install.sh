#!/usr/bin/env bash
# After install: the desktop entry, metainfo, manual page and icons are there and
# valid; the program started through its bin/ link finds its default skin beside
# itself (a header placed in the installed skins/default shows in the window), and
# without a display it still opens the program at the start minute.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool convert import identify cmake desktop-file-validate appstreamcli man
start_display

prefix="$WORK/prefix"
cmake --install "$BIN/.." --prefix "$prefix" >"$WORK/install.log" || fail "install failed"
[ -L "$prefix/bin/solvane" ] || fail "no bin/solvane link"
for f in header.bmp Min.bmp Close.bmp Back.bmp; do
    [ -f "$prefix/lib/solvane/skins/default/$f" ] || fail "skins/default/$f not installed"
done
share="$prefix/share"
entry="$share/applications/org.example.Solvane.desktop"
metainfo="$share/metainfo/org.example.Solvane.metainfo.xml"
[ -f "$entry" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no AppStream metainfo"
[ -f "$share/man/man1/solvane.1.gz" ] || fail "no manual page"
for size in 16 22 24 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x${size}/apps/solvane.png"
    [ "$(identify -format '%wx%h %[channels]' "$icon" 2>/dev/null)" = "${size}x${size} srgba" ] \
        || fail "no ${size}x${size} icon with transparency: $(identify "$icon" 2>&1)"
done
# The 32x32 icon is the icon bitmap itself, with its background made transparent.
icon32="$share/icons/hicolor/32x32/apps/solvane.png"
[ "$(pixel_at "$icon32" 16 16)" = "$(pixel_at "$SOLVANE_SOURCE_DIR/resources/icon.bmp" 16 16)" ] \
    || fail "the 32x32 icon differs from the icon bitmap"
[ "$(convert "$icon32" -format '%[fx:p{0,0}.a]' info:)" = 0 ] || fail "the icon's background is not transparent"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$metainfo" >"$WORK/appstream.log" 2>&1 \
    || fail "appstreamcli rejects the metainfo: $(cat "$WORK/appstream.log")"
man --warnings=w -l -Tutf8 "$share/man/man1/solvane.1.gz" >/dev/null 2>"$WORK/man.log" || fail "man cannot show the page"
[ ! -s "$WORK/man.log" ] || fail "the manual page has faults: $(cat "$WORK/man.log")"
grep -qxF 'Exec=solvane' "$entry" || fail "the desktop entry does not start solvane"
[ "$(sed -n 's/^Icon=//p' "$entry")" = solvane ] || fail "the desktop entry names another icon"

# Mark the installed default skin with another header, to see which one is loaded.
cp "$BIN/skins/ocean/header.bmp" "$prefix/lib/solvane/skins/default/header.bmp"
write_store <<STORE
[Options]
hour="$(hour_away)"
[MainForm]
top="50"
left="60"
STORE
BIN="$prefix/bin" start_solvane
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/installed.png"
want=$(pixel_at "$BIN/skins/ocean/header.bmp" 5 5)
# Whether a new screenshot shows the marked header; the window is painted a moment
# after it is mapped.
header_drawn() {
    screenshot "$shot"
    got=$(pixel_at "$shot" 65 55)
    [ "$got" = "$want" ]
}
wait_for 10 header_drawn || fail "header pixel is $got, the installed default skin has $want"
stop_solvane

# Without a display, the installed program still opens the program at the start minute.
export SOLVANE_RECORDER_OUT="$WORK/recorded"
write_store_for_now </dev/null
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/solvane" >"$WORK/solvane.log" 2>&1 \
    || fail "the installed program, without a display, exited with status $?"
# The launched program is detached and may still be starting when solvane has ended.
wait_for 10 grep -qs '^cwd:' "$WORK/recorded" || fail "the installed program launched nothing without a display"
echo "PASS"
