#!/usr/bin/env bash
# After install, the program started through its bin/ link finds its default skin
# beside itself: a header placed in the installed skins/default shows in the window.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool convert import cmake
start_display

prefix="$WORK/prefix"
cmake --install "$BIN/.." --prefix "$prefix" >"$WORK/install.log" || fail "install failed"
[ -L "$prefix/bin/solvane" ] || fail "no bin/solvane link"
for f in header.bmp Min.bmp Close.bmp Back.bmp; do
    [ -f "$prefix/lib/solvane/skins/default/$f" ] || fail "skins/default/$f not installed"
done
[ -f "$prefix/share/applications/solvane.desktop" ] || fail "no desktop entry"

# Mark the installed default skin with another header, to see which one is loaded.
cp "$BIN/skins/ocean/header.bmp" "$prefix/lib/solvane/skins/default/header.bmp"
write_store <<STORE
[Options]
hour="$(( ($(date +%-H) + 2) % 24 ))"
[MainForm]
top="50"
left="60"
STORE
BIN="$prefix/bin" start_solvane
sleep 1
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/installed.png"
screenshot "$shot"
stop_solvane
want=$(pixel_at "$BIN/skins/ocean/header.bmp" 5 5)
got=$(pixel_at "$shot" 65 55)
[ "$got" = "$want" ] || fail "header pixel is $got, the installed default skin has $want"
echo "PASS"
